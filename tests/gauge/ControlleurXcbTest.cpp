// SPDX-License-Identifier: MIT
// The gauge on a real X11 display (xcb, under Xvfb): the setters that paint at once, called
// while the window cannot be painted yet (just shown, not exposed; no size), store their value
// without a warning and leave the drawing to the first paint; once the window is exposed, the
// screen shows what the control paints.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <string>
#include <vector>

#include "GaugeTestSupport.h"

using lreset::TControlleur;

namespace {

std::vector<std::string> warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        warnings.push_back(message.toStdString());
    }
}

// Every setter that paints on the parent's surface at once.
void paintAtOnce(TControlleur& gauge) {
    gauge.setMax(200);
    gauge.setValue(50);
    gauge.setWidth(2);
    gauge.SetClColor(gauge_test::kRed);
    gauge.FillGradient({0, 0, 10, 10}, gauge_test::kGreen, gauge_test::kBlue, lreset::goHorizontal);
}

}  // namespace

class ControlleurXcbTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == "xcb",
                 "run on an X11 display (QT_QPA_PLATFORM=xcb under Xvfb)");
        gauge_test::useTestPalette();
        qInstallMessageHandler(keepWarnings);
    }
    void init() { warnings.clear(); }

    void settersRightAfterShowWaitForTheFirstPaint() {
        QWidget form;
        form.resize(200, 80);
        TControlleur gauge(&form);
        gauge.setGeometry(20, 20, 120, 24);
        form.show();
        paintAtOnce(gauge);
        QCOMPARE(gauge.Position(), 50);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.windowHandle()->isExposed());
        QTest::qWait(200);
        // What the X server shows where the gauge is, against what the gauge paints.
        const QPoint corner = gauge.mapToGlobal(QPoint(0, 0));
        const QImage shown =
            form.screen()
                ->grabWindow(0, corner.x(), corner.y(), gauge.width(), gauge.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, gauge_test::snapshot(gauge));
        QCOMPARE(warnings, std::vector<std::string>{});
    }

    void settersOnAHiddenOrEmptyParentChangeOnlyTheValues() {
        QWidget hidden;
        TControlleur gauge(&hidden);
        paintAtOnce(gauge);
        QWidget shown;
        TControlleur empty(&shown);
        empty.setGeometry(0, 0, 0, 0);
        shown.show();
        paintAtOnce(empty);
        QCOMPARE(gauge.Max(), 200);
        QCOMPARE(empty.Position(), 50);
        QCOMPARE(warnings, std::vector<std::string>{});
    }
};

QTEST_MAIN(ControlleurXcbTest)
#include "ControlleurXcbTest.moc"
