// SPDX-License-Identifier: MIT
// Subclassing a control with user32 alone: a new window procedure sees the control's messages
// first and hands on what it leaves to the control's own, which is kept in a window property.
// (comctl32's SetWindowSubclass would do the same, but linking comctl32 makes Wine load it at
// start-up, which costs lreset a tenth of its start.) One subclass per window.
#pragma once

#include <windows.h>

namespace win32 {

// Gives `window`'s messages to `procedure`, which finds `data` with subclassData().
void subclassWindow(HWND window, WNDPROC procedure, void* data);

// What subclassWindow was given for `window`.
void* subclassData(HWND window);

// Hands a message on to the control's own procedure. On WM_NCDESTROY it also puts that
// procedure back, so the window's last message leaves nothing of the subclass behind.
LRESULT callOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32
