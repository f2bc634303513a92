// SPDX-License-Identifier: MIT
// DisplayCheck: whether the window system that Qt is going to use can be reached, asked before
// the application object exists. Qt ends the process with an abort when it cannot reach one;
// lreset says why in one line and ends normally instead.
#pragma once

#include <string>

namespace lreset {

// Empty when the window can be shown: an X display answers, or a Wayland compositor answers
// and Qt's Wayland plugin is there, or Qt is told (QT_QPA_PLATFORM) to use a platform that
// needs neither, such as offscreen. Otherwise the one line, without a line end, that says what
// each platform tried lacks (X's display, a compositor, the plugin and its package).
std::string whyNoDisplay();

}  // namespace lreset
