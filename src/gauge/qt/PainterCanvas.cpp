// SPDX-License-Identifier: MIT
#include "PainterCanvas.h"

#include <QPaintDevice>
#include <QPainter>

namespace lreset {

void PainterCanvas::Begin(QPainter& painter) {
    painter_ = &painter;
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::End() {
    painter_ = nullptr;
}

TRect PainterCanvas::VisibleBounds() const {
    if (painter_ == nullptr || painter_->device() == nullptr) {
        return {};
    }
    QRect visible;
    if (painter_->hasClipping()) {
        visible = painter_->clipBoundingRect().toAlignedRect();
    } else {
        const QPaintDevice* device = painter_->device();
        const QRect deviceRect(0, 0, device->width(), device->height());
        visible = painter_->transform().inverted().mapRect(deviceRect);
    }
    return {visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
}

TColor PainterCanvas::Resolve(TColor color) const {
    const QColor rgb = toQColor(color);
    return static_cast<TColor>(rgb.red()) | static_cast<TColor>(rgb.green()) << 8 |
           static_cast<TColor>(rgb.blue()) << 16;
}

void PainterCanvas::Rectangle(const TRect& rect) {
    if (painter_ != nullptr) {
        DrawFigure(rect, 0, 0);
    }
}

void PainterCanvas::RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight) {
    if (painter_ != nullptr) {
        DrawFigure(rect, ellipseWidth, ellipseHeight);
    }
}

void PainterCanvas::FillRect(const TRect& rect) {
    if (painter_ == nullptr) {
        return;
    }
    // Cut down to what can show first: QRect cannot hold a span of more than INT_MAX pixels.
    const TRect shown = Intersected(Ordered(rect), VisibleBounds());
    if (!IsEmpty(shown)) {
        painter_->fillRect(
            QRect(QPoint(shown.Left, shown.Top), QPoint(shown.Right - 1, shown.Bottom - 1)),
            toQColor(BrushColor()));
    }
}

void PainterCanvas::FillSpan(int y, int first, int last, TColor color) {
    painter_->fillRect(QRect(first, y, last - first + 1, 1), toQColor(color));
}

}  // namespace lreset
