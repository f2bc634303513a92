// SPDX-License-Identifier: MIT
// StopSignals: SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) ask the program
// to stop instead of ending it on the spot, so that it can end its work and close what it has
// open (the settings hive folds its log into its file on close). Windows has no such signals;
// there they are never caught.
#pragma once

#include <atomic>

namespace lreset {

// Catches the three signals from now on. Each one caught is recorded; a second one while the
// first is handled is recorded again, and nothing more happens.
void catchStopSignals();

// The number of the signal that asked the program to stop, or 0. Safe to read at any time,
// also while a signal is being caught.
const std::atomic<int>& stopSignal();

// A descriptor that becomes readable once a stop was asked, for an event loop to watch; -1
// where signals are not caught.
int stopSignalDescriptor();

// Ends the process by the signal that asked it to stop, as the signal would have ended it
// without catchStopSignals(), so that its parent sees why it ended. Returns when none did.
void endByStopSignal();

}  // namespace lreset
