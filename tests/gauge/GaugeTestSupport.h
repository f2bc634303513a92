// SPDX-License-Identifier: MIT
// Shared fixtures of the gauge's tests: a fixed application palette, so that system colours
// paint a known value, and the colours the pixel checks look for.
#pragma once

#include "Controlleur.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>

namespace gauge_test {

// clBtnShadow reads the Dark role.
inline const QColor kShadow(128, 64, 32);

// TColor values: red in the low byte.
inline constexpr TColor kRed = 0x0000FFu;
inline constexpr TColor kGreen = 0x00FF00u;
inline constexpr TColor kBlue = 0xFF0000u;

inline void useTestPalette() {
    QPalette palette(QColor(200, 200, 200));
    palette.setColor(QPalette::Dark, kShadow);
    QApplication::setPalette(palette);
}

// What the control paints, in its own coordinates.
inline QImage snapshot(lreset::TControlleur& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor at(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

}  // namespace gauge_test
