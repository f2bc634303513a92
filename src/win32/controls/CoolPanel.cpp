// SPDX-License-Identifier: MIT
#include "CoolPanel.h"

#include "Exception.h"
#include "TApplication.h"
#include "WindowClass.h"

namespace {

// Class name both registered and used to create the panel window.
constexpr wchar_t kWindowClass[] = L"TCoolPanel";

}  // namespace

TCoolPanel::TCoolPanel(HWND parent, int left, int top, int width, int height) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // The class procedure is DefWindowProcW, so messages during creation get default handling;
    // windowProc is installed on this window only after attach.
    registerWindowClass(instance, kWindowClass, DefWindowProcW, nullptr,
                        "The panel's window class cannot be registered");
    // WS_CLIPCHILDREN keeps the panel's painting off its children; WS_EX_CONTROLPARENT lets Tab
    // move into them.
    const HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, L"",
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, left, top, width,
                                        height, parent, nullptr, instance, nullptr);
    if (window == nullptr) {
        throw lreset::Exception("The panel cannot be created");
    }
    attach(window);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCoolPanel::windowProc));
}

TCoolPanel::~TCoolPanel() {
    dropBrush();
}

// Each setter that changes what the background shows drops the cached brush, so the next paint
// builds it anew, and invalidates the whole panel.
void TCoolPanel::setColor(TColor color) {
    color_ = color;
    dropBrush();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCoolPanel::setIdWallpaper(int index) {
    idWallpaper_ = index;
    dropBrush();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCoolPanel::setCoolImages(const TCoolImages* images) {
    coolImages_ = images;
    dropBrush();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCoolPanel::addGraphic(const TImage* image) {
    graphics_.push_back(image);
    // Graphics do not affect the background brush, so it is kept.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCoolPanel::dropBrush() {
    if (brush_ != nullptr) {
        DeleteObject(brush_);
        brush_ = nullptr;
    }
}

// The brush is built on first use and cached in mutable members so const painting can create it.
// An idWallpaper_ of -1, no image list or an empty picture all give a solid brush of color_.
HBRUSH TCoolPanel::backgroundBrush() const {
    if (brush_ == nullptr) {
        const Picture* wallpaper =
            coolImages_ != nullptr ? coolImages_->item(idWallpaper_) : nullptr;
        // A pattern brush tiles the bitmap from the brush origin, which is the tiling the
        // wallpaper needs.
        brushIsWallpaper_ = wallpaper != nullptr && !wallpaper->Empty();
        brush_ = brushIsWallpaper_ ? CreatePatternBrush(wallpaper->Handle())
                                   : CreateSolidBrush(colorRef(color_));
    }
    return brush_;
}

void TCoolPanel::paintBackground(HDC target, const RECT& area, POINT origin) const {
    POINT old{};
    // The old brush origin is saved and restored so the caller's DC keeps its setting; the new
    // origin moves where the wallpaper's tiling starts.
    SetBrushOrgEx(target, origin.x, origin.y, &old);
    FillRect(target, &area, backgroundBrush());
    SetBrushOrgEx(target, old.x, old.y, nullptr);
}

void TCoolPanel::paint(HDC target, const RECT& area) const {
    RECT client{};
    GetClientRect(Handle(), &client);
    // The area passed in is the whole client rectangle, so background, bevel and pictures are
    // drawn in full on every paint.
    paintBackground(target, area, POINT{0, 0});

    // The raised outer bevel, one pixel wide.
    const auto line = [target](int x1, int y1, int x2, int y2, COLORREF color) {
        const HPEN pen = CreatePen(PS_SOLID, 1, color);
        const HGDIOBJ old = SelectObject(target, pen);
        MoveToEx(target, x1, y1, nullptr);
        LineTo(target, x2, y2);
        SelectObject(target, old);
        DeleteObject(pen);
    };
    const COLORREF light = colorRef(clBtnHighlight);
    const COLORREF dark = colorRef(clBtnShadow);
    const int right = client.right - 1;
    const int bottom = client.bottom - 1;
    // LineTo leaves out its end point: left and top are light, right and bottom dark, and the
    // bottom line ends at -1 so column 0 is drawn too.
    line(0, bottom, 0, 0, light);
    line(0, 0, right, 0, light);
    line(right, 0, right, bottom, dark);
    line(right, bottom, -1, bottom, dark);

    // Pictures are drawn in the order added, the last one on top.
    for (const TImage* image : graphics_) {
        image->paint(target);
    }
}

LRESULT CALLBACK TCoolPanel::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TCoolPanel*>(fromHandle(window));
    // Until fromHandle finds the panel object, messages get default handling.
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    bool handled = false;
    // The switch runs inside runHandler; handled and result are captured by reference and decide
    // the return value.
    TApplication::runHandler([&] {
        switch (message) {
            case WM_CLOSE:
                // A child window may ask its parent to close; only the form closes.
                handled = true;
                return;
            case WM_ERASEBKGND:
                // WM_PAINT covers every pixel; erasing first would only flicker.
                result = 1;
                handled = true;
                return;
            case WM_PAINT:
            case WM_PRINTCLIENT: {
                PAINTSTRUCT ps{};
                const HDC target =
                    message == WM_PAINT ? BeginPaint(window, &ps) : reinterpret_cast<HDC>(wParam);
                RECT client{};
                GetClientRect(window, &client);
                // Drawn off screen and copied at once, so no half-drawn panel is ever seen.
                const HDC buffer = CreateCompatibleDC(target);
                const HBITMAP image = CreateCompatibleBitmap(target, client.right, client.bottom);
                const HGDIOBJ old = SelectObject(buffer, image);
                self->paint(buffer, client);
                BitBlt(target, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
                SelectObject(buffer, old);
                DeleteObject(image);
                DeleteDC(buffer);
                if (message == WM_PAINT) {
                    EndPaint(window, &ps);
                }
                handled = true;
                return;
            }
            default:
                // Anything else is offered to reflectToChild, and falls back to DefWindowProcW
                // when that reports it unhandled.
                handled = reflectToChild(message, wParam, lParam, &result);
                return;
        }
    });
    return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}
