// SPDX-License-Identifier: MIT
// TCoolPanel: the tiled wallpaper, the fall-back colour and the bevel, checked pixel by pixel.
#include <QtTest>

#include "ControlsTestSupport.h"
#include "CoolImages.h"
#include "CoolPanel.h"

using namespace controls_test;

class CoolPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { useTestLook(); }

    void tilesWallpaperFromTopLeft_data();
    void tilesWallpaperFromTopLeft();
    void fillsWithColorWithoutWallpaper_data();
    void fillsWithColorWithoutWallpaper();
    void drawsRaisedBevel();
    void showsNewPictureAndSurvivesListDestruction();
};

void CoolPanelTest::tilesWallpaperFromTopLeft_data() {
    QTest::addColumn<QSize>("panelSize");
    QTest::addColumn<QSize>("imageSize");
    // The main window: the last 7 columns repeat the first 7, the bottom rows never show.
    QTest::newRow("window") << QSize(357, 210) << QSize(350, 350);
    // With a 40 x 30 picture, panel pixel (125, 93) should be wallpaper pixel (5, 3).
    QTest::newRow("several tiles both ways") << QSize(130, 95) << QSize(40, 30);
}

void CoolPanelTest::tilesWallpaperFromTopLeft() {
    QFETCH(QSize, panelSize);
    QFETCH(QSize, imageSize);
    TCoolImages images;
    images.add(testWallpaper(imageSize.width(), imageSize.height()));
    TCoolPanel panel;
    panel.setCoolImages(&images);
    panel.setIdWallpaper(0);
    panel.resize(panelSize);

    const QImage shot = panel.grab().toImage();
    // The 1-pixel outer ring is skipped because the bevel covers it.
    for (int y = 1; y < panelSize.height() - 1; ++y) {
        for (int x = 1; x < panelSize.width() - 1; ++x) {
            const QRgb expected = wallpaperPixel(x % imageSize.width(), y % imageSize.height());
            if (shot.pixel(x, y) != expected) {
                // QFAIL stops at the first wrong pixel with a message naming its coordinates.
                QFAIL(qPrintable(QStringLiteral("wrong pixel at %1,%2").arg(x).arg(y)));
            }
        }
    }
}

void CoolPanelTest::fillsWithColorWithoutWallpaper_data() {
    QTest::addColumn<bool>("withList");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("nullPicture");
    QTest::addColumn<uint>("color");
    QTest::addColumn<QColor>("expected");
    const QColor mauve(0x56, 0x34, 0x12);
    // Each of these rows should fall back to the colour: no list, id -1, id 1 past the single
    // picture, or a null picture. The colour 0x123456 shows as (0x56, 0x34, 0x12).
    QTest::newRow("no list") << false << 0 << false << 0x123456u << mauve;
    QTest::newRow("id -1") << true << -1 << false << 0x123456u << mauve;
    QTest::newRow("id past the end") << true << 1 << false << 0x123456u << mauve;
    QTest::newRow("empty bitmap") << true << 0 << true << 0x123456u << mauve;
    // setColor is not called for this row (see the check of color below), so the panel's default
    // colour must show as the palette's Button role.
    QTest::newRow("default clBtnFace")
        << false << 0 << false << clBtnFace << testPalette().color(QPalette::Button);
}

void CoolPanelTest::fillsWithColorWithoutWallpaper() {
    QFETCH(bool, withList);
    QFETCH(int, id);
    QFETCH(bool, nullPicture);
    QFETCH(uint, color);
    QFETCH(QColor, expected);
    TCoolImages images;
    // One picture is always added, either null or 20 x 20, so id 0 exists in every row that uses
    // the list.
    images.add(nullPicture ? QImage() : testWallpaper(20, 20));
    TCoolPanel panel;
    if (withList) {
        panel.setCoolImages(&images);
    }
    panel.setIdWallpaper(id);
    if (color != clBtnFace) {
        panel.setColor(color);
    }
    panel.resize(60, 40);

    const QImage shot = panel.grab().toImage();
    // Three pixels are checked: just inside the bevel at the top-left, the centre, and just inside
    // the bevel at the bottom-right.
    QCOMPARE(shot.pixelColor(1, 1), expected);
    QCOMPARE(shot.pixelColor(30, 20), expected);
    QCOMPARE(shot.pixelColor(58, 38), expected);
}

void CoolPanelTest::drawsRaisedBevel() {
    TCoolImages images;
    images.add(testWallpaper(50, 50));
    TCoolPanel panel;
    panel.setCoolImages(&images);
    panel.setIdWallpaper(0);
    panel.resize(357, 210);
    const QImage shot = panel.grab().toImage();
    const QColor light = testPalette().color(QPalette::Light);
    const QColor dark = testPalette().color(QPalette::Dark);
    const int right = 356;
    const int bottom = 209;

    // The light top row and left column stop one pixel short of the far corner. The dark right
    // column and bottom row below run through every pixel, so the top-right and bottom-left
    // corners are dark.
    for (int x = 0; x < right; ++x) {
        QCOMPARE(shot.pixelColor(x, 0), light);
    }
    for (int y = 0; y < bottom; ++y) {
        QCOMPARE(shot.pixelColor(0, y), light);
    }
    for (int y = 0; y <= bottom; ++y) {
        QCOMPARE(shot.pixelColor(right, y), dark);
    }
    for (int x = 0; x <= right; ++x) {
        QCOMPARE(shot.pixelColor(x, bottom), dark);
    }
}

void CoolPanelTest::showsNewPictureAndSurvivesListDestruction() {
    // The list is allocated on the heap so it can be deleted while the panel is still alive.
    auto* images = new TCoolImages;
    images->add(testWallpaper(20, 20));
    TCoolPanel panel;
    panel.setCoolImages(images);
    panel.setIdWallpaper(0);
    panel.setColor(0x123456u);
    panel.resize(60, 40);

    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(QColor(1, 2, 3));
    // Changing picture 0 must show on the panel without calling setIdWallpaper again.
    images->setPicture(0, plain);
    QCOMPARE(panel.grab().toImage().pixelColor(30, 20), QColor(1, 2, 3));

    // Once the list is deleted, the panel's pointer to it reads null and the panel paints its
    // colour instead.
    delete images;
    QCOMPARE(panel.CoolImages(), nullptr);
    QCOMPARE(panel.grab().toImage().pixelColor(30, 20), QColor(0x56, 0x34, 0x12));
}

QTEST_MAIN(CoolPanelTest)
#include "CoolPanelTest.moc"
