// SPDX-License-Identifier: MIT
// The gauge's canvas over a Windows device context. Rectangles and fills are GDI's own
// Rectangle and FillRect, which keep the canvas's rules; a rounded figure is filled span by
// span, since GDI's RoundRect rounds its corners by its own rasterizer and a wide pen of its
// own reaches outside the figure. It draws only between Begin and End and does nothing
// otherwise; system colours come from GetSysColor.
#pragma once

#include "GaugeCanvas.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace lreset {

class DcCanvas : public GaugeCanvas {
  public:
    // Binds the canvas to `dc` until End; the DC's origin and clip place and clip the drawing.
    // End puts back the pen and brush the DC had.
    void Begin(HDC dc);
    void End();
    bool IsBound() const { return dc_ != nullptr; }

    void Rectangle(const TRect& rect) override;
    TRect VisibleBounds() const override;
    TColor Resolve(TColor color) const override;

  protected:
    void FillArea(const TRect& area, TColor color) override;

  private:
    HDC dc_ = nullptr;
    int saved_ = 0;
};

}  // namespace lreset
