// SPDX-License-Identifier: MIT
// What the gauge paints, pixel by pixel: frame, stripes, knob, FillGradient, and drawing at once
// on the parent's surface.
#include "GaugeTestSupport.h"
#include "PixelCases.h"

#include <QScreen>
#include <QSet>
#include <QtTest>

#include <climits>

using lreset::TControlleur;
using lreset::TGradientOrient;
using lreset::TRect;
using namespace gauge_test;

// Lets TRect serve as a QTest column type in the gradient tests.
Q_DECLARE_METATYPE(TRect)

namespace {

// Paints a white ground, then one FillGradient call, and keeps the brush it leaves.
class GradientProbe : public TControlleur {
  public:
    // The fixed 12 × 12 size keeps every checked point on the surface; any rectangle that reaches
    // further is clipped to it.
    GradientProbe(QWidget* parent, TRect rect, TColor start, TColor end, TGradientOrient orient)
        : TControlleur(parent), rect_(rect), start_(start), end_(end), orient_(orient) {
        resize(12, 12);
    }
    // The brush colour FillGradient leaves on the canvas. The tests compare it: a one-pixel-wide
    // rectangle leaves the white ground brush untouched.
    TColor brushAfter = 0;

  protected:
    // The white ground comes first, so every pixel that FillGradient does not touch reads as
    // white.
    void Paint() override {
        Canvas().SetBrushColor(clWhite);
        Canvas().FillRect({0, 0, width(), height()});
        FillGradient(rect_, start_, end_, orient_);
        brushAfter = Canvas().BrushColor();
    }

  private:
    TRect rect_;
    TColor start_;
    TColor end_;
    TGradientOrient orient_;
};

QColor rgb(TColor color) {
    return toQColor(color);
}

}  // namespace

// The default gauge measures 40 × 20 (workedExample checks this). There, column 0 and row 0 are
// the outer black frame, column 38 and row 18 the inner frame lines, and column 39 and row 19 the
// shadow.
class ControlleurPaintTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { useTestPalette(); }

    // Every case of the table both builds share, drawn whole.
    void sharedPixelCases_data() {
        QTest::addColumn<int>("index");
        try {
            cases_ = readPixelCases(LRESET_GAUGE_PIXELS);
        } catch (const std::exception& error) {
            tableError_ = error.what();
            QTest::newRow("the table") << -1;
        }
        for (std::size_t i = 0; i < cases_.size(); ++i) {
            QTest::newRow(cases_[i].name.c_str()) << static_cast<int>(i);
        }
    }
    void sharedPixelCases() {
        QFETCH(int, index);
        // Only the error row has a negative index; its message is the text caught while reading
        // the table.
        QVERIFY2(index >= 0, tableError_.c_str());
        const PixelCase& pixelCase = cases_[static_cast<std::size_t>(index)];
        QWidget parent;
        QImage image;
        // Gradient cases exercise FillGradient alone, through the probe. All other cases draw a
        // whole gauge of the case's size, set up by applyPixelCase.
        if (pixelCase.gradient) {
            const auto& r = pixelCase.rect;
            GradientProbe probe(&parent, {r[0], r[1], r[2], r[3]}, pixelCase.start, pixelCase.end,
                                static_cast<TGradientOrient>(pixelCase.orient));
            image = snapshot(probe);
        } else {
            TControlleur gauge(&parent);
            gauge.resize(pixelCase.width, pixelCase.height);
            applyPixelCase(gauge, pixelCase);
            image = snapshot(gauge);
        }
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is masked off, so pixels compare as bare RGB values.
                pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
            }
        }
        // An empty string means every pixel matched; otherwise the text describes the differences,
        // and QVERIFY2 prints it.
        const std::string difference = comparePixels(pixelCase, pixels, kShadow.rgb() & 0xFFFFFFu);
        QVERIFY2(difference.empty(), difference.c_str());
    }

    void workedExample() {
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.SetClColor(kRed);
        gauge.SetCrColor(kBlue);
        gauge.SetPnColor(kGreen);
        const QImage image = snapshot(gauge);
        QCOMPARE(image.size(), QSize(40, 20));

        // Frame: black left, top and the inner right and bottom lines; shadow outside them.
        QCOMPARE(at(image, 0, 10), QColor(Qt::black));
        QCOMPARE(at(image, 38, 10), QColor(Qt::black));
        QCOMPARE(at(image, 39, 10), kShadow);
        QCOMPARE(at(image, 10, 18), QColor(Qt::black));
        QCOMPARE(at(image, 10, 19), kShadow);
        QCOMPARE(at(image, 1, 0), QColor(Qt::black));

        // The first visible stripe is 3/20 of the way to white; it covers the top line too.
        QCOMPARE(at(image, 2, 10), QColor(255, 38, 38));
        QCOMPARE(at(image, 2, 0), QColor(255, 38, 38));
        QCOMPARE(at(image, 2, 17), QColor(255, 38, 38));
        QCOMPARE(at(image, 2, 18), QColor(Qt::black));
        // The right half starts pure white and never reaches the right colour.
        QCOMPARE(at(image, 20, 17), QColor(Qt::white));
        QVERIFY(at(image, 35, 10) != rgb(kBlue));
        // Between stripes and past the last one, the left colour shows.
        QCOMPARE(at(image, 3, 10), rgb(kRed));
        QCOMPARE(at(image, 36, 10), rgb(kRed));
        QCOMPARE(at(image, 37, 10), rgb(kRed));
    }

    // At the creation width the stripes fall on every third column from 2 to 35, twelve of them.
    // Width 6 leaves room for none, and width 7 for one, at column 3.
    void stripeColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("creation width")
            << 40 << QList<int>{2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35};
        QTest::newRow("width 6: none") << 6 << QList<int>{};
        QTest::newRow("width 7: one white") << 7 << QList<int>{3};
    }
    void stripeColumns() {
        QFETCH(int, width);
        QFETCH(QList<int>, columns);
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.resize(width, 20);
        gauge.SetClColor(kRed);
        gauge.SetCrColor(kBlue);
        // With the knob pushed off the surface, any column whose middle pixel differs from the
        // left colour is a stripe.
        gauge.setValue(-100000);  // the knob far off to the left
        const QImage image = snapshot(gauge);

        QList<int> found;
        // The scan skips column 0, which is frame, and the last two columns, which are the inner
        // frame and the shadow: at width 40 it covers columns 1 to 37.
        for (int x = 1; x < width - 2; ++x) {
            if (at(image, x, 10) != rgb(kRed)) {
                found << x;
            }
        }
        QCOMPARE(found, columns);
        // At width 7 the single stripe is pure white.
        if (width == 7) {
            QCOMPARE(at(image, 3, 10), QColor(Qt::white));
        }
    }

    // The knob is the ColorPen ellipse in the columns K + 1 to K + 6 and rows 0 to H - 4.
    void knobPlace_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("k");
        QTest::newRow("creation") << 40 << 0 << 100 << 50 << 16;
        QTest::newRow("position 0") << 40 << 0 << 100 << 0 << 0;
        QTest::newRow("position 100") << 40 << 0 << 100 << 100 << 32;
        QTest::newRow("position 200: outside") << 40 << 0 << 100 << 200 << 64;
        QTest::newRow("min 20 max 120 position 20") << 40 << 20 << 120 << 20 << 6;
        QTest::newRow("min 50 max 100 position 0") << 40 << 50 << 100 << 0 << 0;
        QTest::newRow("min 50 max 100 position 50") << 40 << 50 << 100 << 50 << 32;
        QTest::newRow("width 6") << 6 << 0 << 100 << 50 << -1;
        QTest::newRow("width 7") << 7 << 0 << 100 << 50 << 0;
    }
    void knobPlace() {
        QFETCH(int, width);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, position);
        QFETCH(int, k);
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.resize(width, 20);
        gauge.setMax(max);
        gauge.setMin(min);
        gauge.setValue(position);
        gauge.SetClColor(kRed);
        gauge.SetCrColor(kBlue);
        gauge.SetPnColor(kGreen);
        const QImage image = snapshot(gauge);

        // Columns k + 1 to k + 6, rows 0 to 16 at this height of 20.
        const QRect knob(QPoint(k + 1, 0), QPoint(k + 6, 16));
        QSet<int> penColumns;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Every ColorPen pixel anywhere on the surface must fall inside the knob's
                // rectangle, so a knob drawn in the wrong place fails even where it lands on a
                // stripe.
                if (at(image, x, y) == rgb(kGreen)) {
                    QVERIFY2(knob.contains(x, y),
                             qPrintable(QStringLiteral("fill at %1,%2").arg(x).arg(y)));
                    penColumns << x;
                }
            }
        }
        // A knob starting beyond the last column (k = 64 at width 40) draws nothing at all.
        if (k + 1 >= width) {
            QVERIFY(penColumns.isEmpty());
            return;
        }
        // The outline touches all four sides of the rectangle; the inside is ColorPen.
        QCOMPARE(at(image, k + 4, 8), rgb(kGreen));
        QCOMPARE(at(image, k + 3, 8), rgb(kGreen));
        if (k + 1 >= 0) {
            QCOMPARE(at(image, k + 1, 8), QColor(Qt::black));
        }
        QCOMPARE(at(image, k + 6, 8), QColor(Qt::black));
        QCOMPARE(at(image, k + 3, 0), QColor(Qt::black));
        QCOMPARE(at(image, k + 3, 16), QColor(Qt::black));
        // Row 17 lies just below the rectangle, so the outline must stop at row 16.
        QVERIFY(at(image, k + 3, 17) != QColor(Qt::black));
    }

    // A negative outline width is refused by the pen and 0 draws one pixel: both look like 1.
    void borderWidth_data() {
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<bool>("likeOne");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("-5") << -5 << true;
        QTest::newRow("4") << 4 << false;
    }
    void borderWidth() {
        QFETCH(int, borderWidth);
        QFETCH(bool, likeOne);
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.SetPnColor(kGreen);
        const QImage one = snapshot(gauge);
        gauge.setWidth(borderWidth);
        // The width is stored as given, even when negative; only the drawing treats 0 and
        // negatives like 1.
        QCOMPARE(gauge.BorderWidth(), borderWidth);
        QCOMPARE(snapshot(gauge) == one, likeOne);
    }

    // Values whose products leave 32 bits still paint the frame and stay inside the control.
    void extremeValues_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("borderWidth");
        QTest::newRow("widest span") << INT_MIN << INT_MAX << INT_MAX << 1;
        QTest::newRow("huge position") << 0 << 1 << INT_MAX << INT_MAX;
        QTest::newRow("lowest position") << 0 << 1 << INT_MIN << INT_MAX;
    }
    void extremeValues() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, position);
        QFETCH(int, borderWidth);
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.setMin(min);
        gauge.setMax(max);
        gauge.setMin(min);
        gauge.setValue(position);
        gauge.setWidth(borderWidth);
        const QImage image = snapshot(gauge);
        // The gauge keeps its default 40 × 20, so column 39 should still be the shadow however
        // large the numbers are.
        QCOMPARE(at(image, 39, 10), kShadow);
    }

    void fillGradient_data() {
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<int>("orient");
        QTest::addColumn<TColor>("start");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QColor>("brushAfter");
        const QColor white(Qt::white);
        // Only column 0, the start colour, is drawn. Column 1 and row 10, which lie outside the
        // rectangle, stay white, and the brush ends on red.
        QTest::newRow("2 pixels wide: one stripe, the start colour")
            << TRect{0, 0, 2, 10} << int{lreset::goHorizontal} << kRed
            << QList<QPoint>{{0, 0}, {0, 9}, {1, 5}, {0, 10}}
            << QList<QColor>{rgb(kRed), rgb(kRed), white, white} << rgb(kRed);
        // Nothing is drawn and the brush is left as the white ground set it.
        QTest::newRow("1 pixel wide: nothing")
            << TRect{0, 0, 1, 10} << int{lreset::goHorizontal} << kRed
            << QList<QPoint>{{0, 0}, {0, 5}} << QList<QColor>{white, white} << white;
        // A system colour as the start colour is resolved through the palette to the shadow
        // colour, both on the surface and in the brush left behind.
        QTest::newRow("system colour start")
            << TRect{0, 0, 2, 10} << int{lreset::goHorizontal} << clBtnShadow
            << QList<QPoint>{{0, 3}} << QList<QColor>{kShadow} << kShadow;
        // Rows 0, 3 and 6 at 0, 3/9 and 6/9 of the way from black to (90, 180, 255).
        QTest::newRow("vertical over 10 x 10")
            << TRect{0, 0, 10, 10} << 7 << clBlack
            << QList<QPoint>{{0, 0}, {9, 0}, {5, 1}, {5, 3}, {0, 6}, {9, 6}, {5, 7}, {5, 9}}
            << QList<QColor>{QColor(0, 0, 0),      QColor(0, 0, 0),      white, QColor(30, 60, 85),
                             QColor(60, 120, 170), QColor(60, 120, 170), white, white}
            << QColor(60, 120, 170);
    }
    void fillGradient() {
        QFETCH(TRect, rect);
        QFETCH(int, orient);
        QFETCH(TColor, start);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QColor>, colours);
        QFETCH(QColor, brushAfter);
        QWidget parent;
        // (90, 180, 255) as a TColor: red sits in the low byte and blue in bits 16 to 23.
        const TColor end = 255u << 16 | 180u << 8 | 90u;
        GradientProbe probe(&parent, rect, start, end, static_cast<TGradientOrient>(orient));
        const QImage image = snapshot(probe);
        for (qsizetype i = 0; i < points.size(); ++i) {
            QCOMPARE(at(image, points[i].x(), points[i].y()), colours[i]);
        }
        QCOMPARE(rgb(probe.brushAfter), brushAfter);
    }

    // A gradient across billions of pixels draws only what shows, at once, and the stripe
    // at its start shows in the start colour however far the rectangle reaches.
    void fillGradientHugeRect_data() {
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<int>("orient");
        QTest::addColumn<QPoint>("start");
        // Here the start stripe lies far off to the left, so the test can only check that
        // something was drawn near the surface's left edge.
        QTest::newRow("horizontal, the whole int range wide")
            << TRect{INT_MIN, 0, INT_MAX, 10} << int{lreset::goHorizontal} << QPoint(-1, -1);
        QTest::newRow("horizontal, the whole int range high")
            << TRect{0, INT_MIN, 10, INT_MAX} << int{lreset::goHorizontal} << QPoint(0, 5);
        QTest::newRow("vertical, the whole int range wide")
            << TRect{INT_MIN, 0, INT_MAX, 10} << int{lreset::goVertical} << QPoint(5, 0);
    }
    void fillGradientHugeRect() {
        QFETCH(TRect, rect);
        QFETCH(int, orient);
        QFETCH(QPoint, start);
        QWidget parent;
        GradientProbe probe(&parent, rect, kRed, kBlue, static_cast<TGradientOrient>(orient));
        const QImage image = snapshot(probe);
        // A start point on the surface must show the start colour. Otherwise at least one of the
        // first three pixels of row 0 must have been painted, since stripes fall every third
        // column.
        if (start.x() >= 0) {
            QCOMPARE(at(image, start.x(), start.y()), rgb(kRed));
        } else {
            QVERIFY(image.pixelColor(0, 0) != QColor(Qt::white) ||
                    image.pixelColor(1, 0) != QColor(Qt::white) ||
                    image.pixelColor(2, 0) != QColor(Qt::white));
        }
    }

    // setValue draws on the parent's surface even while the control is hidden; a refresh
    // setter leaves a hidden control undrawn.
    void paintsAtOnceOnParentSurface() {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette background = parent.palette();
        background.setColor(QPalette::Window, QColor(0, 0, 200));
        parent.setPalette(background);
        parent.resize(100, 60);
        TControlleur gauge(&parent);
        gauge.move(30, 20);
        gauge.hide();
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const auto screenPixel = [&](int x, int y) {
            return parent.screen()
                ->grabWindow(parent.winId(), x, y, 1, 1)
                .toImage()
                .pixelColor(0, 0);
        };
        // Before any drawing, the hidden gauge's place shows the parent's blue.
        QCOMPARE(screenPixel(30, 30), QColor(0, 0, 200));

        gauge.SetClColor(kRed);
        // A colour setter on a hidden gauge draws nothing, so the pixel stays blue.
        QCOMPARE(screenPixel(31 + 4, 30), QColor(0, 0, 200));

        gauge.setValue(0);  // knob at (1, 0, 7, 17)
        QCOMPARE(screenPixel(30, 30), QColor(Qt::black));
        QCOMPARE(screenPixel(30 + 39, 30), kShadow);
        QCOMPARE(screenPixel(30 + 36, 30), rgb(kRed));
        // Column 34 lies inside the knob, and ColorPen keeps its default black.
        QCOMPARE(screenPixel(30 + 4, 20 + 8), QColor(Qt::black));  // ColorPen, still black
        // Screen column 70 is one past the gauge's 40 columns (30 to 69), so drawing stops there.
        QCOMPARE(screenPixel(30 + 40, 30), QColor(0, 0, 200));     // clipped to the bounds
    }

    // Drawing at once leaves alone what lies above the control: a sibling stacked over it, and
    // the parts of the parent that its own parent cuts off.
    void paintsAtOnceOnlyWhereTheParentShows() {
        QWidget top;
        top.resize(100, 60);
        QWidget clipper(&top);  // shows only the left 40 pixels of its child
        clipper.setGeometry(0, 0, 40, 60);
        QWidget parent(&clipper);
        parent.setGeometry(0, 0, 100, 60);
        for (QWidget* w : {&top, &parent}) {
            w->setAutoFillBackground(true);
            QPalette background = w->palette();
            background.setColor(QPalette::Window, QColor(0, 0, 200));
            w->setPalette(background);
        }
        TControlleur gauge(&parent);
        gauge.move(10, 20);
        gauge.hide();
        QWidget cover(&parent);  // created after the gauge, so stacked above it
        cover.setGeometry(10, 20, 10, 20);
        cover.setAutoFillBackground(true);
        QPalette green = cover.palette();
        green.setColor(QPalette::Window, QColor(0, 200, 0));
        cover.setPalette(green);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        const auto screenPixel = [&](int x, int y) {
            return top.screen()->grabWindow(top.winId(), x, y, 1, 1).toImage().pixelColor(0, 0);
        };

        // setValue draws at once even though the gauge is hidden; the three probes then show where
        // that drawing is allowed to land.
        gauge.setValue(0);
        QCOMPARE(screenPixel(10 + 2, 20 + 2), QColor(0, 200, 0));    // the sibling above
        QCOMPARE(screenPixel(10 + 20, 20 + 19), kShadow);            // drawn where it shows
        // Gauge column 39 lies at x 49, past the clipper's 40-pixel width, so the drawing must not
        // appear there.
        QCOMPARE(screenPixel(10 + 39, 20 + 19), QColor(0, 0, 200));  // cut off by the clipper
    }

  private:
    // QtTest calls the data function on this same object before the test function, so the table
    // read there is still here for each row.
    std::vector<PixelCase> cases_;
    std::string tableError_;
};

QTEST_MAIN(ControlleurPaintTest)
#include "ControlleurPaintTest.moc"
