// SPDX-License-Identifier: MIT
// Windows has no stop signals to catch: a console's Ctrl+C ends a program on the spot, and the
// registry has no log to fold in.
#include "StopSignals.h"

namespace lreset {

void catchStopSignals() {}

const std::atomic<int>& stopSignal() {
    static const std::atomic<int> never{0};
    return never;
}

int stopSignalDescriptor() {
    return -1;
}

void endByStopSignal() {}

}  // namespace lreset
