// SPDX-License-Identifier: MIT
#include "WindowClass.h"

#include "Exception.h"

void registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon,
                         const char* failure) {
    // Zero-filled, so the background brush, menu and extra window bytes stay empty.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = name;
    // Registering a name twice fails with ERROR_CLASS_ALREADY_EXISTS; that failure counts as
    // success, and the first registration's procedure and icon stay in force.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw lreset::Exception(failure);
    }
}
