// SPDX-License-Identifier: MIT
// What the gauge draws, written once for every build: the frame, the two striped halves and the
// knob, and the striped gradient they are made of. Each build's TControlleur holds the state
// and hands these a canvas bound to the paint in progress.
#pragma once

#include "GaugeCanvas.h"
#include "TColor.h"
#include "TRect.h"

namespace lreset {

// The sweep of FillGradient: goHorizontal changes colour from left to right; any other value,
// goVertical among them, from top to bottom.
enum TGradientOrient : int { goHorizontal = 0, goVertical = 1 };

// A gauge's own state, what it draws from, and the rule that keeps Min < Max: a Min that is not
// below Max, or a Max that is not above Min, is refused and the old value kept. Position and
// BorderWidth take any value.
struct GaugeState {
    int min = 0;
    int max = 100;
    int position = 50;
    int borderWidth = 1;
    TColor colorLeft = clBlack;
    TColor colorRight = clBlack;
    TColor colorPen = clBlack;

    void setMin(int value) {
        if (value < max) {
            min = value;
        }
    }
    void setMax(int value) {
        if (value > min) {
            max = value;
        }
    }
    // Both at once, or neither when newMin is not below newMax.
    void setRange(int newMin, int newMax) {
        if (newMin < newMax) {
            min = newMin;
            max = newMax;
        }
    }
};

// Draws the whole gauge, `width` x `height`, on `canvas`, whose origin is the gauge's top-left
// corner, and leaves the canvas's pen and brush as the last step set them.
void DrawGauge(GaugeCanvas& canvas, int width, int height, const GaugeState& state);

// Draws a gradient in stripes one pixel wide, every third pixel of `rect`, from `startColor`
// (the first stripe, exactly) towards `endColor` (never reached). The pixels between stripes
// keep what was there; the brush is left at the last stripe's colour. Stripes that cannot show
// (outside the canvas's visible part and the control's `width` x `height`) are skipped, so a
// rectangle billions of pixels wide costs no more than the control.
void DrawGradient(GaugeCanvas& canvas, const TRect& rect, TColor startColor, TColor endColor,
                  TGradientOrient orient, int width, int height);

}  // namespace lreset
