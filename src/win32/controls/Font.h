// SPDX-License-Identifier: MIT
// Font: an owned GDI font. The window's fonts are "MS Sans Serif" at a height of -11 pixels
// (8 points at 96 pixels per inch), as the platform resolves that name.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

class Font {
  public:
    enum Style { kPlain, kBoldItalic };
    explicit Font(Style style);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Handle() const { return font_; }

  private:
    HFONT font_;
};
