// SPDX-License-Identifier: MIT
// FrameMargins: how wide the frame is that the window manager puts around a top-level window,
// known before the window is first shown, so that the window can be placed frame and all.
#pragma once

#include <QMargins>

class QWidget;

namespace lreset {

// The frame around `window`, a created top-level widget. When the window has been framed
// before, what the window system reported then. Otherwise, on X11 with a window manager that
// offers it (_NET_REQUEST_FRAME_EXTENTS), the manager's own estimate for this window, waited
// for at most a quarter of a second. Empty margins when neither is to be had: no window
// manager, or a window system that places windows itself (Wayland) or has no frames.
QMargins expectedFrameMargins(QWidget& window);

}  // namespace lreset
