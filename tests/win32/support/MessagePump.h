// SPDX-License-Identifier: MIT
// Handling messages in a test as the application's loop does (IsDialogMessage for `dialog`,
// then translate and dispatch), until a condition holds or a generous limit passes; the limit
// only keeps a broken window from hanging the test run.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>

namespace lreset::testing {

// Handles every message waiting now, and those that arrive within `settleMs` after the last,
// for 2 seconds at most.
void pumpMessages(HWND dialog, DWORD settleMs = 100);

// Handles messages until `done` returns true (checked after each round); false when it still
// does not after `limitMs`.
bool pumpUntil(HWND dialog, const std::function<bool()>& done, DWORD limitMs = 20000);

// Removes HKEY_CURRENT_USER\Software\Lyrano with everything below it.
void forgetLyrano();

}  // namespace lreset::testing
