// SPDX-License-Identifier: MIT
// A form made in Qt Designer with a TControlleur on it, compiled through uic against the
// installed gauge: the gauge must come out of setupUi with the form's values and paint. Ends
// with 0, or with 1 after one line on standard error per check that failed.
#include "ui_GaugeForm.h"

#include <QApplication>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

int failures = 0;

void check(bool ok, const QString& what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "gauge-form: %s\n", qPrintable(what));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget form;
    Ui::GaugeForm ui;
    ui.setupUi(&form);
    form.show();
    lreset::TControlleur* gauge = ui.gauge;

    // The values GaugeForm.ui was saved with.
    check(gauge->Min() == -50, QStringLiteral("Min is %1, not -50").arg(gauge->Min()));
    check(gauge->Max() == 150, QStringLiteral("Max is %1, not 150").arg(gauge->Max()));
    check(gauge->Position() == 120,
          QStringLiteral("Position is %1, not 120").arg(gauge->Position()));
    check(gauge->BorderWidth() == 2,
          QStringLiteral("BorderWidth is %1, not 2").arg(gauge->BorderWidth()));
    check(gauge->size() == QSize(150, 20), QStringLiteral("the gauge is not 150 x 20"));

    const QImage shot = gauge->grab().toImage();
    check(!shot.isNull() && shot.size() == gauge->size(),
          QStringLiteral("grab() gave no picture of the gauge's size"));
    if (shot.isNull()) {
        return 1;
    }
    const int middle = shot.height() / 2;
    // Column 4 is inside the frame and between two stripes of the left gradient: the bar's own
    // fill, ColorLeft.
    const QColor fill = shot.pixelColor(4, middle);
    const QColor colorLeft = toQColor(gauge->ColorLeft());
    check(fill.rgba() == colorLeft.rgba(),
          QStringLiteral("the bar at (4, %1) is %2, not ColorLeft %3")
              .arg(middle)
              .arg(fill.name(), colorLeft.name()));
    // The frame's shadow line, down the right edge: a palette colour, which no blank picture has.
    const QColor edge = shot.pixelColor(shot.width() - 1, middle);
    const QColor shadow = toQColor(clBtnShadow);
    check(edge.rgba() == shadow.rgba(),
          QStringLiteral("the right edge at (%1, %2) is %3, not clBtnShadow %4")
              .arg(shot.width() - 1)
              .arg(middle)
              .arg(edge.name(), shadow.name()));
    // The left gradient's stripes fade towards white by the middle.
    int lightest = 0;
    for (int x = 0; x < shot.width() / 2; ++x) {
        lightest = std::max(lightest, shot.pixelColor(x, middle).lightness());
    }
    check(lightest > 200,
          QStringLiteral("no stripe of the gradient near white (lightest %1)").arg(lightest));
    // The knob sits where Position puts it: the picture changes when Position does.
    gauge->setValue(gauge->Min());
    check(gauge->grab().toImage() != shot,
          QStringLiteral("moving Position from 120 to Min changed nothing on the picture"));

    if (failures == 0) {
        QTextStream(stdout) << "gauge-form: the form's gauge has Min -50, Max 150, Position 120,"
                               " BorderWidth 2 and paints its bar\n";
    }
    return failures == 0 ? 0 : 1;
}
