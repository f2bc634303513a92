// SPDX-License-Identifier: MIT
// The floor for lreset.exe's start-up: a bare Win32 tool window of lreset's client size
// (357 x 210), centred, showing the same wallpaper decoded the same way from the same
// resource and tiled the same way, stopped once its first paint has finished.
#include <objbase.h>

#include "Picture.h"
#include "probe_report.h"

namespace {

constexpr UINT kPainted = WM_APP + 1;
HBRUSH wallpaperBrush = nullptr;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            const HDC target = BeginPaint(window, &ps);
            RECT client{};
            GetClientRect(window, &client);
            FillRect(target, &client, wallpaperBrush);
            EndPaint(window, &ps);
            PostMessageW(window, kPainted, 0, 0);
            return 0;
        }
        case kPainted:
            reportStartupAndExit("painted");
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const Picture wallpaper = Picture::fromResource(instance, L"WALLPAPER");
    wallpaperBrush = CreatePatternBrush(wallpaper.Handle());

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BareProbe";
    RegisterClassExW(&windowClass);
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 357, 210};
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_TOOLWINDOW);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"BareProbe", L"Bare", kStyle,
                                        (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                        (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                        nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
