// SPDX-License-Identifier: MIT
#include "Font.h"

Font::Font(Style style)
    : font_(CreateFontW(-11, 0, 0, 0, style == kBoldItalic ? FW_BOLD : FW_NORMAL,
                        style == kBoldItalic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif")) {}

Font::~Font() {
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}
