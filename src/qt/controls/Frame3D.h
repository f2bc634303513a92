// SPDX-License-Identifier: MIT
// drawFrame3D: the one-pixel 3-D frame of Windows panels and buttons. Drawn with plain fills,
// so every pixel is the exact colour asked for.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

// Draws along the inside of `rect`: `topLeft` on its top row and left column, `bottomRight` on
// its bottom row and right column. As on Windows, the bottom-right colour owns the top-right
// and bottom-left corner pixels. A rectangle thinner than 2 pixels draws nothing.
inline void drawFrame3D(QPainter& painter, const QRect& rect, const QColor& topLeft,
                        const QColor& bottomRight) {
    if (rect.width() < 2 || rect.height() < 2) {
        return;
    }
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), topLeft);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
}
