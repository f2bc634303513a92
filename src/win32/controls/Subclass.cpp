// SPDX-License-Identifier: MIT
#include "Subclass.h"

namespace win32 {

namespace {

// Fixed property names, one pair per window, hold the control's own procedure and the caller's
// data.
constexpr wchar_t kOriginal[] = L"lreset.subclass.original";
constexpr wchar_t kData[] = L"lreset.subclass.data";

}  // namespace

void subclassWindow(HWND window, WNDPROC procedure, void* data) {
    // The original is stored before the new procedure can be called.
    SetPropW(window, kData, data);
    SetPropW(window, kOriginal, reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

void* subclassData(HWND window) {
    return GetPropW(window, kData);
}

LRESULT callOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before the WM_NCDESTROY cleanup removes the property, so that last message still
    // reaches the control's procedure.
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginal));
    if (message == WM_NCDESTROY) {
        // Puts the control's procedure back and drops both properties.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, kOriginal);
        RemovePropW(window, kData);
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace win32
