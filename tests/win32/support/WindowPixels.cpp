// SPDX-License-Identifier: MIT
#include "WindowPixels.h"

namespace lreset::testing {

// A negative height makes the rows top-down. With 32 bits per pixel each row is width × 4 bytes,
// with no padding, so pixel (x, y) is at y * width + x.
BITMAPINFO topDownBitmap(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The client rectangle's origin is (0, 0), so right and bottom give the size; pixels_ starts
// zeroed.
WindowPixels::WindowPixels(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);

    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = topDownBitmap(width_, height_);
    void* bits = nullptr;
    const HBITMAP image = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, image);
    // Copies from the window's DC, which shows what is on screen, children included.
    BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    // Completes any batched GDI work before the DIB bits are read directly.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // The mask clears the top byte, which BI_RGB leaves unused, giving 0x00RRGGBB.
        pixels_[i] = source[i] & 0xFFFFFFu;
    }
    SelectObject(memory, old);
    DeleteObject(image);
    DeleteDC(memory);
    ReleaseDC(window, screen);
}

std::uint32_t WindowPixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        // Outside the capture the top byte is set, so this value can never equal a captured pixel.
        return 0xFF000000u;
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

}  // namespace lreset::testing
