// SPDX-License-Identifier: MIT
// Font: an owned GDI font. The window's fonts are "MS Sans Serif" at a height of -11 pixels
// (8 points at 96 pixels per inch), as the platform resolves that name.
//
// Where that face cannot give the weight or the slant asked for (Wine's own MS Sans Serif is a
// bitmap face without italic, and Wine synthesises none for it), the font is the first of
// DejaVu Sans, Liberation Sans and Arial, faces of about its size, that the platform has and
// that gives them; with none of them, it stays the face as resolved.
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
    HFONT font_ = nullptr;
};
