// SPDX-License-Identifier: MIT
#include "Image.h"

#include <utility>

// Picture cannot be copied; the move leaves the argument without its bitmap.
TImage::TImage(Picture picture, int left, int top)
    : picture_(std::move(picture)), left_(left), top_(top) {}

void TImage::paint(HDC parentSurface) const {
    picture_.draw(parentSurface, left_, top_);
}
