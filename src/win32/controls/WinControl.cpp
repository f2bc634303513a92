// SPDX-License-Identifier: MIT
#include "WinControl.h"

namespace {

// Holds the TWinControl pointer on its window. fromHandle reads it, so a window without it counts
// as no control.
constexpr wchar_t kControlProperty[] = L"lreset.TWinControl";

}  // namespace

TWinControl::~TWinControl() {
    if (handle_ != nullptr) {
        // The property goes first, so messages sent during DestroyWindow find no control that is
        // half destroyed.
        RemovePropW(handle_, kControlProperty);
        DestroyWindow(handle_);
    }
}

void TWinControl::attach(HWND window) {
    handle_ = window;
    SetPropW(window, kControlProperty, this);
}

TWinControl* TWinControl::fromHandle(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<TWinControl*>(GetPropW(window, kControlProperty));
}

// Default: nothing handled, so the parent goes on with its own handling.
bool TWinControl::reflect(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

bool TWinControl::reflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    // Each listed message names the child's window in lParam, directly or in the DRAWITEMSTRUCT.
    // Any other message is left to the parent.
    switch (message) {
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            child = reinterpret_cast<HWND>(lParam);
            break;
        case WM_DRAWITEM:
            child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
            break;
        default:
            return false;
    }
    TWinControl* control = fromHandle(child);
    return control != nullptr && control->reflect(message, wParam, lParam, result);
}

void TWinControl::setBounds(int left, int top, int width, int height) {
    // SWP_NOZORDER keeps the stacking order, so the null insert-after handle is ignored.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWinControl::Enabled() const {
    return IsWindowEnabled(handle_) != FALSE;
}

void TWinControl::setEnabled(bool enabled) {
    EnableWindow(handle_, enabled ? TRUE : FALSE);
}
