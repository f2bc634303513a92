// SPDX-License-Identifier: MIT
// TImage: a picture without a window of its own, drawn on its parent's surface at its position
// and natural size (AutoSize); transparent pixels show the parent's background.
#pragma once

#include "Picture.h"

class TImage {
  public:
    TImage(Picture picture, int left, int top);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return picture_.Width(); }
    int Height() const { return picture_.Height(); }
    const Picture& picture() const { return picture_; }

    // Draws on `parentSurface`, a DC in the parent's client coordinates.
    void paint(HDC parentSurface) const;

  private:
    Picture picture_;
    int left_;
    int top_;
};
