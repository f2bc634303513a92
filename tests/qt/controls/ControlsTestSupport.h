// SPDX-License-Identifier: MIT
// Shared fixtures of the controls' tests: a fixed palette whose colour roles all differ, so a
// pixel tells which system colour painted it, and a wallpaper whose every pixel is unique, so
// a pixel tells where in the wallpaper it came from.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QStyleFactory>

namespace controls_test {

inline QPalette testPalette() {
    QPalette pal(QColor(190, 190, 190));
    pal.setColor(QPalette::Button, QColor(192, 192, 192));
    pal.setColor(QPalette::Light, QColor(250, 250, 240));
    pal.setColor(QPalette::Midlight, QColor(224, 224, 216));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    pal.setColor(QPalette::Shadow, QColor(8, 8, 8));
    pal.setColor(QPalette::Base, QColor(255, 255, 250));
    pal.setColor(QPalette::Text, QColor(20, 20, 20));
    pal.setColor(QPalette::ButtonText, QColor(30, 30, 30));
    return pal;
}

// Gives the controls a known look: Fusion style, test palette.
inline void useTestLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(testPalette());
}

// Unique per pixel up to 512 x 512; never white, never pure red.
inline QRgb wallpaperPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, 0x40 + 32 * ((x >> 8) | ((y >> 8) << 1)));
}

inline QImage testWallpaper(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, wallpaperPixel(x, y));
        }
    }
    return image;
}

}  // namespace controls_test
