// SPDX-License-Identifier: MIT
// DisplayCheck: whether the window system that Qt is going to use can be reached, asked before
// the application object exists. Qt ends the process with an abort when it cannot reach one;
// lreset says why in one line and ends normally instead.
#pragma once

#include <string>

namespace lreset {

// Empty when the window can be shown: an X display or a Wayland compositor answers, or Qt is
// told (QT_QPA_PLATFORM) to use a platform that needs neither, such as offscreen. Otherwise
// the one line, without a line end, that tells the user why no window can be shown.
std::string whyNoDisplay();

}  // namespace lreset
