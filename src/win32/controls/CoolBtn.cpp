// SPDX-License-Identifier: MIT
#include "CoolBtn.h"

#include <commctrl.h>

#include <cmath>

#include "Exception.h"
#include "Subclass.h"
#include "TApplication.h"

namespace {

// Name of the form's window property that holds the remembered active control;
// rememberActiveControl writes it with SetPropW and activeControl reads it back, null when never
// set.
constexpr wchar_t kActiveControlProperty[] = L"lreset.activeControl";

// Linear step between two channel values, rounded to nearest: start 0, end 255, step 64 gives
// 255*64/128.0 = 127.5, rounded to 128; step 127 gives 253, so the last band stops short of `end`.
int channelStep(int start, int end, int step) {
    return static_cast<int>(
        std::lround(start + (end - start) * step / double{TCoolBtn::kGradientSteps}));
}

}  // namespace

TCoolBtn::TCoolBtn(HWND parent, int id, const std::wstring& caption, const Font::Description& font,
                   int left, int top, int width, int height)
    : font_(font) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    const HWND window = CreateWindowExW(
        0, L"BUTTON", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, left, top,
        width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
        nullptr);
    if (window == nullptr) {
        throw lreset::Exception("A button cannot be created");
    }
    attach(window);
    // FALSE skips an immediate redraw; the handle comes from font_, which lives as long as the
    // button.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    // From here on the button's messages pass through subclassProc, which gets this object back
    // through win32::subclassData.
    win32::subclassWindow(window, &TCoolBtn::subclassProc, this);
}

std::wstring TCoolBtn::Caption() const {
    // Captions are cut to 255 characters; a zero or negative length from GetWindowTextW yields an
    // empty string.
    wchar_t text[256] = {};
    const int length = GetWindowTextW(Handle(), text, 256);
    return std::wstring(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

void TCoolBtn::setHint(HWND tooltip, const std::wstring& hint) {
    // The tooltip's text pointer refers into hint_, so the member keeps the string. With
    // TTF_IDISHWND the tool is the button window itself, and TTF_SUBCLASS lets the tooltip watch
    // the mouse over it.
    hint_ = hint;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(Handle());
    tool.uId = reinterpret_cast<UINT_PTR>(Handle());
    tool.lpszText = hint_.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TCoolBtn::rememberActiveControl(HWND form, HWND control) {
    SetPropW(form, kActiveControlProperty, control);
}

HWND TCoolBtn::activeControl(HWND form) {
    return static_cast<HWND>(GetPropW(form, kActiveControlProperty));
}

bool TCoolBtn::isActiveButton() const {
    if (!Enabled()) {
        return false;
    }
    // Own focus wins. Otherwise the remembered control counts only while no window of this form
    // has the focus: focus on a sibling gives false, while no focus or focus in another top-level
    // window falls back to activeControl.
    const HWND self = Handle();
    const HWND focus = GetFocus();
    if (focus == self) {
        return true;
    }
    const HWND form = GetAncestor(self, GA_ROOT);
    const bool formHasFocus = focus != nullptr && GetAncestor(focus, GA_ROOT) == form;
    return !formHasFocus && activeControl(form) == self;
}

COLORREF TCoolBtn::gradientColor(COLORREF start, COLORREF end, int step) {
    return RGB(channelStep(GetRValue(start), GetRValue(end), step),
               channelStep(GetGValue(start), GetGValue(end), step),
               channelStep(GetBValue(start), GetBValue(end), step));
}

void TCoolBtn::paintFace(HDC target, const RECT& bounds) const {
    const int width = bounds.right - bounds.left;
    if ((Options & ocPaintGradiently) == 0) {
        const HBRUSH brush = CreateSolidBrush(colorRef(Color));
        FillRect(target, &bounds, brush);
        DeleteObject(brush);
        return;
    }
    const COLORREF start = colorRef(ColorStart);
    const COLORREF end = colorRef(ColorEnd);
    // Each band spans an integer-divided slice of the width: with width 100, step 0 is empty and
    // skipped and step 1 covers x 0 to 1, so narrow buttons leave some colours out.
    for (int step = 0; step < kGradientSteps; ++step) {
        const RECT band{bounds.left + step * width / kGradientSteps, bounds.top,
                        bounds.left + (step + 1) * width / kGradientSteps, bounds.bottom};
        if (band.right > band.left) {
            const HBRUSH brush = CreateSolidBrush(gradientColor(start, end, step));
            FillRect(target, &band, brush);
            DeleteObject(brush);
        }
    }
}

void TCoolBtn::draw(HDC target, const RECT& bounds, bool pressed, bool focused) const {
    paintFace(target, bounds);

    RECT edge = bounds;
    const bool active = isActiveButton();
    // The frame takes the outer pixel of the active button, and the edge is then drawn one pixel
    // further in.
    if (active) {
        FrameRect(target, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&edge, -1, -1);
    }
    if (pressed) {
        DrawEdge(target, &edge, BDR_SUNKENINNER, BF_RECT);
    } else {
        DrawEdge(target, &edge, EDGE_RAISED, BF_RECT);
    }

    const std::wstring caption = Caption();
    const HGDIOBJ oldFont = SelectObject(target, font_.Handle());
    const int oldMode = SetBkMode(target, TRANSPARENT);
    // Draws the whole caption centred in `bounds` moved by dx, dy; DT_NOPREFIX shows an ampersand
    // as itself instead of underlining the next letter.
    const auto pass = [&](int dx, int dy, TColor color) {
        RECT place = bounds;
        OffsetRect(&place, dx, dy);
        SetTextColor(target, colorRef(color));
        DrawTextW(target, caption.c_str(), static_cast<int>(caption.size()), &place,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (!Enabled()) {
        pass(1, 1, clBtnHighlight);
        pass(0, 0, clBtnShadow);
    } else {
        const int shift = pressed ? 1 : 0;
        pass(shift, shift, ShadowColor);
        pass(shift + ShadowSize, shift + 1, FontColor);
    }
    SetBkMode(target, oldMode);
    SelectObject(target, oldFont);

    if (active && focused) {
        RECT focus = bounds;
        InflateRect(&focus, -4, -4);
        // Fixed black and white, so the dotted focus rectangle does not depend on the caption
        // colour left in the DC.
        SetTextColor(target, RGB(0, 0, 0));
        SetBkColor(target, RGB(255, 255, 255));
        DrawFocusRect(target, &focus);
    }
}

void TCoolBtn::click() {
    // A disabled button ignores clicks from every path, including Enter through subclassProc.
    if (OnClick && Enabled()) {
        TApplication::runHandler(OnClick);
    }
}

bool TCoolBtn::reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The parent hands WM_DRAWITEM and WM_COMMAND back here; true means the message is handled and
    // *result holds its answer.
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        draw(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) != 0,
             GetFocus() == Handle());
        *result = TRUE;
        return true;
    }
    // BN_CLICKED covers mouse and space-bar clicks; Enter arrives through WM_KEYDOWN in
    // subclassProc instead.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        click();
        *result = 0;
        return true;
    }
    return false;
}

LRESULT CALLBACK TCoolBtn::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TCoolBtn*>(win32::subclassData(window));
    switch (message) {
        // Background erase paints the face too, returning 1 to report the background as erased.
        case WM_ERASEBKGND: {
            RECT bounds{};
            GetClientRect(window, &bounds);
            self->paintFace(reinterpret_cast<HDC>(wParam), bounds);
            return 1;
        }
        case WM_GETDLGCODE: {
            // An owner-drawn button is no push button to the dialog manager, which would send
            // Enter to the window instead: take Enter here and click.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            const LRESULT code = win32::callOriginal(window, message, wParam, lParam);
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
                return code | DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                self->click();
                return 0;
            }
            break;
        case WM_CHAR:
            // The carriage return that follows an Enter press is swallowed, so the original
            // procedure never sees it.
            if (wParam == L'\r') {
                return 0;
            }
            break;
        default:
            break;
    }
    // Every other message, and any key but Enter, goes to the original button procedure.
    return win32::callOriginal(window, message, wParam, lParam);
}
