// SPDX-License-Identifier: MIT
// Picture: a picture decoded by the platform's imaging component (WIC) from a resource of the
// program (RCDATA), kept as a 32-bit top-down bitmap with premultiplied alpha. A GIF's
// transparent colour becomes fully transparent pixels; a JPEG is opaque throughout.
// Needs COM started on the calling thread.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>

class Picture {
  public:
    // Throws lreset::Exception naming the resource when it is missing or cannot be decoded.
    static Picture fromResource(HINSTANCE module, const wchar_t* name);

    Picture() = default;
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;

    HBITMAP Handle() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return bitmap_ == nullptr; }
    // Pixel (x, y) as 0xAARRGGBB, premultiplied. Out of range gives 0.
    std::uint32_t pixel(int x, int y) const;

    // Draws the picture at natural size with (left, top) as its corner; transparent pixels
    // leave what is under them.
    void draw(HDC target, int left, int top) const;

  private:
    HBITMAP bitmap_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
