// SPDX-License-Identifier: MIT
// Registering the window classes of lreset's own windows, which the application, the form and
// the panel each make with the arrow cursor.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Makes sure the class `name` exists, with `procedure` for its windows and `icon` (or none).
// A class already registered, by an earlier window of the same kind, is kept as it is. Throws
// lreset::Exception(`failure`) when the class cannot be registered.
void registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon,
                         const char* failure);
