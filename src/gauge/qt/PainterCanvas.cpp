// SPDX-License-Identifier: MIT
#include "PainterCanvas.h"

#include <QPaintDevice>
#include <QPainter>

namespace lreset {

void PainterCanvas::Begin(QPainter& painter) {
    painter_ = &painter;
    // Figures are filled span by span from integer coordinates, so antialiasing is turned off on
    // each painter that is bound.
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
    // A clip is already in logical coordinates; without one, the device rectangle is mapped back
    // through the inverted transform.
    if (painter_->hasClipping()) {
        visible = painter_->clipBoundingRect().toAlignedRect();
    } else {
        const QPaintDevice* device = painter_->device();
        const QRect deviceRect(0, 0, device->width(), device->height());
        visible = painter_->transform().inverted().mapRect(deviceRect);
    }
    // QRect's right and bottom are inclusive; adding 1 makes them exclusive like TRect, so 0..9
    // becomes Right 10.
    return {visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
}

TColor PainterCanvas::Resolve(TColor color) const {
    const QColor rgb = toQColor(color);
    // This is the same packing as colorOfForm: the colour as it is drawn now, without the system
    // flag.
    return static_cast<TColor>(rgb.red()) | static_cast<TColor>(rgb.green()) << 8 |
           static_cast<TColor>(rgb.blue()) << 16;
}

void PainterCanvas::FillArea(const TRect& area, TColor color) {
    painter_->fillRect(QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top),
                       toQColor(color));
}

}  // namespace lreset
