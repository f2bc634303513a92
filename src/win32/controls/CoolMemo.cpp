// SPDX-License-Identifier: MIT
#include "CoolMemo.h"

#include "Exception.h"
#include "Subclass.h"
#include "TApplication.h"

namespace {

struct ViewState {
    LRESULT firstLine;
    DWORD selectionStart;
    DWORD selectionEnd;

    static ViewState of(HWND edit) {
        ViewState state{SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0, 0};
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&state.selectionStart),
                     reinterpret_cast<LPARAM>(&state.selectionEnd));
        return state;
    }
    bool operator==(const ViewState&) const = default;
};

}  // namespace

TCoolMemo::TCoolMemo(TCoolPanel& panel, int id, const Font::Description& font, int left, int top,
                     int width, int height)
    : panel_(panel), font_(font) {
    const HWND parent = panel.Handle();
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // Without ES_AUTOHSCROLL a multi-line edit wraps its lines at its width.
    const HWND window =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                            ES_READONLY | ES_AUTOVSCROLL,
                        left, top, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (window == nullptr) {
        throw lreset::Exception("The memo cannot be created");
    }
    attach(window);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    // The log has no length limit of its own.
    SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
    win32::subclassWindow(window, &TCoolMemo::subclassProc, this);
    // The scroll bar stays even while there is nothing to scroll.
    ShowScrollBar(window, SB_VERT, TRUE);
}

void TCoolMemo::append(const std::wstring& line) {
    const HWND edit = Handle();
    const std::wstring text = line + L"\r\n";
    const int before = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(before), static_cast<LPARAM>(before));
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    if (GetWindowTextLengthW(edit) != before + static_cast<int>(text.size())) {
        throw lreset::Exception("The message log cannot take another line");
    }
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    InvalidateRect(edit, nullptr, FALSE);
}

int TCoolMemo::lineCount() const {
    const HWND edit = Handle();
    if (GetWindowTextLengthW(edit) == 0) {
        return 0;
    }
    const auto rows = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    const auto lastStart = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(rows - 1), 0);
    const auto lastLength = SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0);
    return lastLength == 0 ? rows - 1 : rows;
}

std::wstring TCoolMemo::Text() const {
    const int length = GetWindowTextLengthW(Handle());
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(Handle(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

POINT TCoolMemo::clientOriginInPanel() const {
    POINT origin{0, 0};
    MapWindowPoints(Handle(), panel_.Handle(), &origin, 1);
    return origin;
}

bool TCoolMemo::reflect(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLOREDIT) {
        return false;
    }
    // The edit window draws its text without a background, in white; where it fills, it
    // fills with the panel's wallpaper brush, lined up with the panel.
    const auto target = reinterpret_cast<HDC>(wParam);
    SetTextColor(target, colorRef(FontColor));
    SetBkMode(target, TRANSPARENT);
    const POINT origin = clientOriginInPanel();
    SetBrushOrgEx(target, -origin.x, -origin.y, nullptr);
    *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return true;
}

void TCoolMemo::paintBuffered(HDC target) {
    const HWND edit = Handle();
    RECT client{};
    GetClientRect(edit, &client);
    const HDC buffer = CreateCompatibleDC(target);
    const HBITMAP image = CreateCompatibleBitmap(target, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(buffer, image);
    const POINT origin = clientOriginInPanel();
    panel_.paintBackground(buffer, client, POINT{-origin.x, -origin.y});
    // The edit window paints its text into the given DC.
    win32::callOriginal(edit, WM_PAINT, reinterpret_cast<WPARAM>(buffer), 0);
    BitBlt(target, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, old);
    DeleteObject(image);
    DeleteDC(buffer);
}

LRESULT CALLBACK TCoolMemo::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TCoolMemo*>(win32::subclassData(window));
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            const HDC target = BeginPaint(window, &ps);
            HideCaret(window);
            self->paintBuffered(target);
            ShowCaret(window);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            self->paintBuffered(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_GETDLGCODE: {
            // A multi-line edit asks for every key; this one keeps the arrows, the page keys
            // and Enter, but Tab and Shift+Tab leave it and Esc does what it does elsewhere.
            // Nor does it say it has a selection to set, for which the dialog manager would
            // select all of the log whenever Tab comes into it: caret and selection stay.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            LRESULT code = win32::callOriginal(window, message, wParam, lParam) & ~DLGC_WANTALLKEYS;
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
                code |= DLGC_WANTMESSAGE;
            }
            return code & ~(DLGC_WANTTAB | DLGC_HASSETSEL);
        }
        case WM_KEYDOWN:
        case WM_CHAR:
            // The edit window would close its parent on Esc.
            if (wParam == VK_ESCAPE) {
                return 0;
            }
            break;
        case WM_NCDESTROY:
            return win32::callOriginal(window, message, wParam, lParam);
        default:
            break;
    }
    // The edit window scrolls by moving pixels and redraws a changed selection by itself, both
    // of which would leave the wallpaper misaligned or smeared: after any such change the
    // whole text area is drawn again from the off-screen image.
    // The comparison itself asks the edit window, which must not start another comparison.
    if (self->watching_) {
        return win32::callOriginal(window, message, wParam, lParam);
    }
    self->watching_ = true;
    const ViewState before = ViewState::of(window);
    self->watching_ = false;
    const LRESULT result = win32::callOriginal(window, message, wParam, lParam);
    if (IsWindow(window)) {
        self->watching_ = true;
        const bool moved = !(ViewState::of(window) == before);
        self->watching_ = false;
        if (moved) {
            InvalidateRect(window, nullptr, FALSE);
        }
    }
    return result;
}
