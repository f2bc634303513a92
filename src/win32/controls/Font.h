// SPDX-License-Identifier: MIT
// Font: an owned GDI font, the face asked for at its height as the platform resolves that name
// (the window asks for "MS Sans Serif" at -11 pixels, 8 points at 96 pixels per inch).
//
// Where that face cannot give the weight or the slant asked for (Wine's own MS Sans Serif is a
// bitmap face without italic, and Wine synthesises none for it), the font is the first of
// DejaVu Sans, Liberation Sans and Arial, faces of about MS Sans Serif's size, that the
// platform has and that gives them; with none of them, it stays the face as resolved.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

class Font {
  public:
    struct Description {
        std::wstring face;
        int height = 0;  // GDI's: negative, the character height without internal leading
        bool bold = false;
        bool italic = false;
    };

    explicit Font(const Description& description);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Handle() const { return font_; }

  private:
    HFONT font_ = nullptr;
};
