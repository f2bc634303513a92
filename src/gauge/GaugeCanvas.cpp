// SPDX-License-Identifier: MIT
// Figures are drawn as one horizontal span per row, so nothing depends on a rasterizer's
// rounding: a row's span is where pixel centres fall inside the figure, and its inner part, the
// brush's, is what stays inside after stepping the pen width in from each side.
#include "GaugeCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace lreset {
namespace {

// Columns first to last, inclusive; empty when last < first.
struct Span {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool Empty() const { return last < first; }
};

// A rectangle with corners cut by quarter ellipses, row by row.
class RoundedFigure {
  public:
    RoundedFigure(const TRect& box, int ellipseWidth, int ellipseHeight) : box_(box) {
        const std::int64_t width = std::int64_t{box.Right} - box.Left;
        const std::int64_t height = std::int64_t{box.Bottom} - box.Top;
        const std::int64_t cornerWidth = std::clamp<std::int64_t>(ellipseWidth, 0, width);
        const std::int64_t cornerHeight = std::clamp<std::int64_t>(ellipseHeight, 0, height);
        rounded_ = cornerWidth > 0 && cornerHeight > 0;
        rx_ = static_cast<double>(cornerWidth) / 2;
        ry_ = static_cast<double>(cornerHeight) / 2;
    }

    Span At(std::int64_t y) const {
        if (y < box_.Top || y >= box_.Bottom) {
            return {};
        }
        if (!rounded_) {
            return {box_.Left, std::int64_t{box_.Right} - 1};
        }
        const double centreY = static_cast<double>(y) + 0.5;
        const double topCentre = box_.Top + ry_;
        const double bottomCentre = box_.Bottom - ry_;
        double dy = 0;
        if (centreY < topCentre) {
            dy = topCentre - centreY;
        } else if (centreY > bottomCentre) {
            dy = centreY - bottomCentre;
        }
        const double ratio = dy / ry_;
        const double halfWidth = rx_ * std::sqrt(std::max(0.0, 1 - ratio * ratio));
        const double leftCentre = box_.Left + rx_;
        const double rightCentre = box_.Right - rx_;
        const auto first = static_cast<std::int64_t>(std::ceil(leftCentre - halfWidth - 0.5));
        const auto last = static_cast<std::int64_t>(std::floor(rightCentre + halfWidth - 0.5));
        return {std::max<std::int64_t>(first, box_.Left),
                std::min<std::int64_t>(last, std::int64_t{box_.Right} - 1)};
    }

    // The part of row y's span that lies at least `pen` pixels inside the figure, going left,
    // right, up or down. The figure is convex, so the rows y - pen and y + pen bound all the
    // rows between.
    Span Inside(std::int64_t y, std::int64_t pen) const {
        const Span row = At(y);
        const Span above = At(y - pen);
        const Span below = At(y + pen);
        if (row.Empty() || above.Empty() || below.Empty()) {
            return {};
        }
        return {std::max({row.first + pen, above.first, below.first}),
                std::min({row.last - pen, above.last, below.last})};
    }

  private:
    TRect box_;
    bool rounded_ = false;
    double rx_ = 0;
    double ry_ = 0;
};

}  // namespace

TRect Ordered(TRect rect) {
    if (rect.Right < rect.Left) {
        std::swap(rect.Left, rect.Right);
    }
    if (rect.Bottom < rect.Top) {
        std::swap(rect.Top, rect.Bottom);
    }
    return rect;
}

bool IsEmpty(const TRect& rect) {
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top;
}

TRect Intersected(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

void GaugeCanvas::SetPenWidth(int width) {
    if (width >= 0) {
        penWidth_ = width;
    }
}

void GaugeCanvas::FillRect(const TRect& rect) {
    const TRect shown = Intersected(Ordered(rect), VisibleBounds());
    if (!IsEmpty(shown)) {
        FillArea(shown, brushColor_);
    }
}

void GaugeCanvas::DrawFigure(const TRect& rect, int ellipseWidth, int ellipseHeight) {
    const TRect box = Ordered(rect);
    const TRect visible = VisibleBounds();
    if (IsEmpty(box) || IsEmpty(visible)) {
        return;
    }
    const RoundedFigure figure(box, ellipseWidth, ellipseHeight);
    const std::int64_t pen = penStyle_ == Style::kSolid ? std::max(penWidth_, 1) : 0;

    // Only the rows and columns that can show are filled; the figure may reach far outside.
    const auto fill = [&](std::int64_t y, Span span, TColor color) {
        span.first = std::max<std::int64_t>(span.first, visible.Left);
        span.last = std::min<std::int64_t>(span.last, std::int64_t{visible.Right} - 1);
        if (!span.Empty()) {
            const int row = static_cast<int>(y);
            FillArea({static_cast<int>(span.first), row, static_cast<int>(span.last) + 1, row + 1},
                     color);
        }
    };
    const std::int64_t endRow = std::min(box.Bottom, visible.Bottom);
    for (std::int64_t y = std::max(box.Top, visible.Top); y < endRow; ++y) {
        const Span row = figure.At(y);
        if (pen > 0) {
            fill(y, row, penColor_);
        }
        if (brushStyle_ == Style::kSolid) {
            fill(y, pen > 0 ? figure.Inside(y, pen) : row, brushColor_);
        }
    }
}

}  // namespace lreset
