// SPDX-License-Identifier: MIT
// The pixels of a window's client area as they are on screen, children included, read back
// into memory as 0x00RRGGBB.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <vector>

namespace lreset::testing {

// A top-down 32-bit RGB bitmap of `width` × `height`, as CreateDIBSection takes it: the rows
// start at the top, so that pixel (x, y) is at y * width + x.
BITMAPINFO topDownBitmap(int width, int height);

class WindowPixels {
  public:
    // Captures the client area of `window` (BitBlt from its DC, which shows its children).
    explicit WindowPixels(HWND window);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t at(int x, int y) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace lreset::testing
