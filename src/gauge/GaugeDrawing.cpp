// SPDX-License-Identifier: MIT
#include "GaugeDrawing.h"

#include <algorithm>
#include <cstdint>

namespace lreset {
namespace {

// A knob offset beyond this puts the knob far outside any control (whose sides stay below
// 2^24); holding it here keeps the knob's coordinates inside int when Position is extreme.
constexpr std::int64_t kKnobLimit = std::int64_t{1} << 26;

// Stripes this far outside the visible part of the canvas are skipped: they would be clipped
// away, and a gradient across billions of pixels must not take billions of steps.
constexpr std::int64_t kStripeMargin = 3;

// Knob offset K = ((W - 8) * Position) / (Max - Min), truncating. Computed in 64 bits, where
// neither the product nor the span can overflow, then held to kKnobLimit.
int KnobOffset(int width, int position, int min, int max) {
    const std::int64_t product = (std::int64_t{width} - 8) * position;
    const std::int64_t span = std::int64_t{max} - min;
    return static_cast<int>(std::clamp(product / span, -kKnobLimit, kKnobLimit));
}

struct Channels {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

Channels Split(TColor rgb) {
    return {rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu};
}

// The colour i/n of the way from `start` to `end`, each channel truncated toward zero.
TColor Blend(const Channels& start, const Channels& end, std::int64_t i, std::int64_t n) {
    const auto channel = [&](std::int64_t from, std::int64_t to) {
        return static_cast<std::uint32_t>((from * (n - i) + to * i) / n) & 0xFFu;
    };
    return channel(start.red, end.red) | channel(start.green, end.green) << 8 |
           channel(start.blue, end.blue) << 16;
}

}  // namespace

void DrawGauge(GaugeCanvas& canvas, int w, int h, const GaugeState& state) {
    canvas.SetBrushColor(state.colorLeft);
    canvas.SetPenColor(clBtnShadow);
    canvas.SetPenWidth(1);
    canvas.Rectangle({0, 0, w, h});
    // The black frame covers the shadow line on the left and top, leaving it along the right
    // and bottom edges.
    canvas.SetPenColor(clBlack);
    canvas.Rectangle({0, 0, w - 1, h - 1});

    const int k = KnobOffset(w, state.position, state.min, state.max);
    DrawGradient(canvas, {-1, -1, w / 2, h - 2}, state.colorLeft, clWhite, goHorizontal, w, h);
    DrawGradient(canvas, {w / 2, -1, w - 2, h - 2}, clWhite, state.colorRight, goHorizontal, w, h);

    canvas.SetPenWidth(state.borderWidth);
    canvas.SetBrushStyle(GaugeCanvas::Style::kSolid);
    canvas.SetBrushColor(state.colorPen);
    canvas.RoundRect({k + 1, 0, k + 7, h - 3}, k + 7, h - 3);
}

void DrawGradient(GaugeCanvas& canvas, const TRect& rect, TColor startColor, TColor endColor,
                  TGradientOrient orient, int width, int height) {
    const bool horizontal = orient == goHorizontal;
    const std::int64_t n = horizontal ? std::int64_t{rect.Right} - rect.Left - 1
                                      : std::int64_t{rect.Bottom} - rect.Top - 1;
    if (n <= 0) {
        return;
    }
    const Channels start = Split(canvas.Resolve(startColor));
    const Channels end = Split(canvas.Resolve(endColor));

    const TRect visible = canvas.VisibleBounds();
    const std::int64_t origin = horizontal ? rect.Left : rect.Top;
    const std::int64_t low = std::min<std::int64_t>(horizontal ? visible.Left : visible.Top, 0);
    const std::int64_t high = std::max<std::int64_t>(horizontal ? visible.Right : visible.Bottom,
                                                     horizontal ? width : height);
    const std::int64_t skipped = std::max<std::int64_t>(0, low - kStripeMargin - origin);
    const std::int64_t first = (skipped + 2) / 3 * 3;
    const std::int64_t last = std::min(n, high + kStripeMargin - origin);

    for (std::int64_t i = first; i < last; i += 3) {
        canvas.SetBrushColor(Blend(start, end, i, n));
        const int at = static_cast<int>(origin + i);
        if (horizontal) {
            canvas.FillRect({at, rect.Top, at + 1, rect.Bottom});
        } else {
            canvas.FillRect({rect.Left, at, rect.Right, at + 1});
        }
    }
    // The brush ends at the colour of the gradient's last stripe, drawn or skipped.
    canvas.SetBrushColor(Blend(start, end, (n - 1) / 3 * 3, n));
}

}  // namespace lreset
