// SPDX-License-Identifier: MIT
// A rectangle as the canvas takes it: Left and Top inclusive, Right and Bottom exclusive, so
// (0, 0, 10, 10) holds the columns and rows 0 to 9.
#pragma once

namespace lreset {

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

}  // namespace lreset
