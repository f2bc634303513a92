// SPDX-License-Identifier: MIT
// The gauge's canvas over a QPainter. It draws only between Begin and End, on the painter it was
// given, and does nothing otherwise; system colours come from the application palette.
#pragma once

#include "GaugeCanvas.h"

class QPainter;

namespace lreset {

class PainterCanvas : public GaugeCanvas {
  public:
    // Binds the canvas to `painter` until End. The painter's transform and clip stay the
    // caller's: they place and clip what the canvas draws.
    void Begin(QPainter& painter);
    void End();
    bool IsBound() const { return painter_ != nullptr; }

    TRect VisibleBounds() const override;
    TColor Resolve(TColor color) const override;

  protected:
    void FillArea(const TRect& area, TColor color) override;

  private:
    QPainter* painter_ = nullptr;
};

}  // namespace lreset
