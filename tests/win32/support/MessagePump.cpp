// SPDX-License-Identifier: MIT
#include "MessagePump.h"

namespace lreset::testing {

namespace {

void handleWaiting(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (dialog != nullptr && IsDialogMessageW(dialog, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

void pumpMessages(HWND dialog, DWORD settleMs) {
    // A window that never falls quiet (a focus tug-of-war with the window manager, say) still
    // lets the test go on, and fail on what it then finds.
    const ULONGLONG end = GetTickCount64() + 2000;
    handleWaiting(dialog);
    while (GetTickCount64() < end &&
           MsgWaitForMultipleObjects(0, nullptr, FALSE, settleMs, QS_ALLINPUT) == WAIT_OBJECT_0) {
        handleWaiting(dialog);
    }
}

bool pumpUntil(HWND dialog, const std::function<bool()>& done, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!done()) {
        if (GetTickCount64() >= end) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        handleWaiting(dialog);
    }
    return true;
}

void forgetLyrano() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Lyrano");
}

}  // namespace lreset::testing
