// SPDX-License-Identifier: MIT
#include "CoolPanel.h"

#include <QPaintEvent>
#include <QPainter>

#include "Frame3D.h"

TCoolPanel::TCoolPanel(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted here, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCoolPanel::setColor(TColor color) {
    color_ = color;
    update();
}

void TCoolPanel::setIdWallpaper(int index) {
    idWallpaper_ = index;
    update();
}

void TCoolPanel::setCoolImages(TCoolImages* images) {
    if (coolImages_) {
        disconnect(coolImages_, nullptr, this, nullptr);
    }
    coolImages_ = images;
    if (images) {
        connect(images, &TCoolImages::changed, this, qOverload<>(&QWidget::update));
        connect(images, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TCoolPanel::paintBackground(QPainter& painter, const QRect& area) const {
    const QPixmap wallpaper = coolImages_ ? coolImages_->bitmap(idWallpaper_) : QPixmap();
    if (wallpaper.isNull()) {
        painter.fillRect(area, toQColor(color_));
        return;
    }
    // A texture brush is anchored at the painter's origin, the panel's top-left corner, so the
    // copies fall at multiples of the bitmap's size whatever part of the panel is painted.
    painter.save();
    painter.setBrushOrigin(0, 0);
    painter.fillRect(area, QBrush(wallpaper));
    painter.restore();
}

void TCoolPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintBackground(painter, event->rect());
    drawFrame3D(painter, rect(), toQColor(clBtnHighlight), toQColor(clBtnShadow));
}
