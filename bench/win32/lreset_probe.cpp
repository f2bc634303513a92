// SPDX-License-Identifier: MIT
// lreset.exe's start-up, stopped when it is ready for the user: lreset's own run, watched until
// the first paint of the window has put the presence check's line in the message log.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "CoolMemo.h"
#include "Lreset.h"
#include "Startup.h"
#include "WideText.h"
#include "probe_report.h"

namespace {

constexpr UINT kLineSeen = WM_APP + 1;

// The memo's procedure before this probe's; the probe stays out of comctl32, as lreset does.
WNDPROC memoProcedure = nullptr;

LRESULT CALLBACK watchMemo(HWND memo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLineSeen) {
        const std::wstring text = Form1->Cool->Text();
        reportStartupAndExit(lreset::narrow(text.substr(0, text.find(L'\r'))));
    }
    const LRESULT result = CallWindowProcW(memoProcedure, memo, message, wParam, lParam);
    // Posted, so that the paint handler that wrote the line has finished, key closed and all,
    // when the time is taken.
    if (message == EM_REPLACESEL && GetWindowTextLengthW(memo) > 0) {
        PostMessageW(memo, kLineSeen, 0, 0);
    }
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return runLreset(instance, [](TForm1& form) {
        memoProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            form.Cool->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchMemo)));
    });
}
