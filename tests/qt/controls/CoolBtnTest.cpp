// SPDX-License-Identifier: MIT
// TCoolBtn: the gradient face, the edges and frame of each state, where the two caption passes
// land, the embossed caption of a disabled button, which button is the active one, and the
// keyboard.
#include <QtTest>

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "CoolBtn.h"

using namespace controls_test;

namespace {

constexpr TColor kGrey = 0x646464u;  // RGB 100, 100, 100: a flat face for caption checks
constexpr TColor kRed = 0x0000FFu;
constexpr TColor kBlue = 0xFF0000u;

QColor role(QPalette::ColorRole r) {
    return testPalette().color(r);
}

// The smallest rectangle holding every pixel of exactly `color`; null when there is none.
QRect inkBox(const QImage& image, const QColor& color) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A button with a flat grey face and a caption font drawn without smoothing, so that each
// caption pass paints pixels of exactly its colour.
void makeFlat(TCoolBtn& button) {
    button.setOptions(TCoolBtn::ocPaintGradiently);
    button.setColorStart(kGrey);
    button.setColorEnd(kGrey);
    button.setShadowColor(kRed);
    button.setFontColor(kBlue);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    font.setItalic(true);
    font.setStyleStrategy(QFont::NoAntialias);
    button.setFont(font);
    button.resize(75, 25);
}

struct ActiveWindow {
    QWidget window;
    TCoolBtn* first = new TCoolBtn(QStringLiteral("One"), &window);
    TCoolBtn* second = new TCoolBtn(QStringLiteral("Two"), &window);
    QPlainTextEdit* edit = new QPlainTextEdit(&window);

    ActiveWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
    }
};

}  // namespace

class CoolBtnTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { useTestLook(); }

    void faceIsGradient_data();
    void faceIsGradient();
    void faceIsColorWithoutGradientOption();
    void edgesFollowState_data();
    void edgesFollowState();
    void captionPassesAreOffset_data();
    void captionPassesAreOffset();
    void disabledCaptionIsEmbossed();
    void activeButtonFollowsFocus();
    void keyboardClicks_data();
    void keyboardClicks();
};

void CoolBtnTest::faceIsGradient_data() {
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<int>("x");
    QTest::addColumn<QColor>("expected");
    // 75 pixels wide: x = 2 is step 5 and x = 72 is step 124.
    // Defaults: button face (192) to button shadow (128); step 5 is 189.5, which rounds up.
    QTest::newRow("About left") << clBtnFace << clBtnShadow << 2 << QColor(190, 190, 190);
    QTest::newRow("About right") << clBtnFace << clBtnShadow << 72 << QColor(130, 130, 130);
    QTest::newRow("REINIT left") << clYellow << clMaroon << 2 << QColor(250, 245, 0);
    QTest::newRow("REINIT right") << clYellow << clMaroon << 72 << QColor(132, 8, 0);
    QTest::newRow("EXIT left") << 8454016u << clGreen << 2 << QColor(123, 250, 123);
    QTest::newRow("EXIT right") << 8454016u << clGreen << 72 << QColor(4, 132, 4);
}

void CoolBtnTest::faceIsGradient() {
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(int, x);
    QFETCH(QColor, expected);
    TCoolBtn button;
    button.setOptions(TCoolBtn::ocPaintGradiently);
    if (start != clBtnFace || end != clBtnShadow) {
        button.setColorStart(start);
        button.setColorEnd(end);
    }
    button.resize(75, 25);
    QCOMPARE(button.grab().toImage().pixelColor(x, 2), expected);
}

void CoolBtnTest::faceIsColorWithoutGradientOption() {
    TCoolBtn button;
    button.setColor(4227327u);
    button.resize(75, 25);
    const QImage shot = button.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(255, 128, 64));
    QCOMPARE(shot.pixelColor(72, 2), QColor(255, 128, 64));
}

void CoolBtnTest::edgesFollowState_data() {
    // Pixels along the diagonal from the top-left and from the bottom-right corner, outside in.
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QList<QColor>>("fromTopLeft");
    QTest::addColumn<QList<QColor>>("fromBottomRight");
    const QColor face(100, 100, 100);
    const QColor light = role(QPalette::Light);
    const QColor midlight = role(QPalette::Midlight);
    const QColor dark = role(QPalette::Dark);
    const QColor shadow = role(QPalette::Shadow);  // also the window frame colour
    QTest::newRow("up") << false << false << QList<QColor>{midlight, light, face}
                        << QList<QColor>{shadow, dark, face};
    QTest::newRow("pressed") << false << true << QList<QColor>{shadow, face}
                             << QList<QColor>{midlight, face};
    QTest::newRow("active up") << true << false << QList<QColor>{shadow, midlight, light, face}
                               << QList<QColor>{shadow, shadow, dark, face};
    QTest::newRow("active pressed") << true << true << QList<QColor>{shadow, shadow, face}
                                    << QList<QColor>{shadow, midlight, face};
}

void CoolBtnTest::edgesFollowState() {
    QFETCH(bool, active);
    QFETCH(bool, pressed);
    QFETCH(QList<QColor>, fromTopLeft);
    QFETCH(QList<QColor>, fromBottomRight);
    QWidget window;
    auto* button = new TCoolBtn(&window);
    makeFlat(*button);
    button->setText(QString());
    if (active) {
        button->setFocus();
    }
    button->setDown(pressed);
    QCOMPARE(button->isActiveButton(), active);

    const QImage shot = button->grab().toImage();
    for (int i = 0; i < fromTopLeft.size(); ++i) {
        QCOMPARE(shot.pixelColor(i, i), fromTopLeft[i]);
    }
    for (int i = 0; i < fromBottomRight.size(); ++i) {
        QCOMPARE(shot.pixelColor(74 - i, 24 - i), fromBottomRight[i]);
    }
}

void CoolBtnTest::captionPassesAreOffset_data() {
    QTest::addColumn<int>("shadowSize");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("default shadow") << 1 << false;
    QTest::newRow("wide shadow") << 3 << false;
    QTest::newRow("pressed") << 1 << true;
}

void CoolBtnTest::captionPassesAreOffset() {
    QFETCH(int, shadowSize);
    QFETCH(bool, pressed);
    TCoolBtn button(QStringLiteral("About"));
    makeFlat(button);
    button.setShadowSize(shadowSize);
    const QRect upShadow = inkBox(button.grab().toImage(), QColor(255, 0, 0));
    button.setDown(pressed);

    const QImage shot = button.grab().toImage();
    const QRect shadow = inkBox(shot, QColor(255, 0, 0));
    const QRect text = inkBox(shot, QColor(0, 0, 255));
    QVERIFY(!shadow.isNull() && !text.isNull());
    // The text pass lies over the shadow pass, so only the shadow's top and left edges are
    // sure to stay visible.
    QCOMPARE(text.left(), shadow.left() + shadowSize);
    QCOMPARE(text.top(), shadow.top() + 1);
    const int moved = pressed ? 1 : 0;
    QCOMPARE(shadow.topLeft(), upShadow.topLeft() + QPoint(moved, moved));
    // Centred: the ink is as far from the left edge as from the right, give or take the
    // glyphs' side bearings.
    QVERIFY(qAbs(upShadow.left() - (74 - upShadow.right())) <= 4);
    QVERIFY(qAbs(upShadow.top() - (24 - upShadow.bottom())) <= 4);
}

void CoolBtnTest::disabledCaptionIsEmbossed() {
    TCoolBtn button(QStringLiteral("REINIT"));
    makeFlat(button);
    const QRect enabledShadow = inkBox(button.grab().toImage(), QColor(255, 0, 0));
    button.setEnabled(false);

    const QImage shot = button.grab().toImage();
    QVERIFY(inkBox(shot, QColor(255, 0, 0)).isNull());
    QVERIFY(inkBox(shot, QColor(0, 0, 255)).isNull());
    // The edge uses the same two colours; only the caption lies this far inside it.
    const QRect inside(3, 3, 69, 19);
    const QRect highlight = inkBox(shot.copy(inside), role(QPalette::Light));
    const QRect shadow = inkBox(shot.copy(inside), role(QPalette::Dark));
    QVERIFY(!highlight.isNull() && !shadow.isNull());
    // The shadow pass, drawn last, shows whole at the centred position; of the highlight pass
    // drawn first, 1 pixel right and down, the right and bottom edges are sure to show.
    QCOMPARE(shadow.topLeft() + inside.topLeft(), enabledShadow.topLeft());
    QCOMPARE(highlight.bottomRight(), shadow.bottomRight() + QPoint(1, 1));
    QCOMPARE(shot.pixelColor(10, 2), QColor(100, 100, 100));
}

void CoolBtnTest::activeButtonFollowsFocus() {
    ActiveWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const QColor frame = role(QPalette::Shadow);
    const auto framed = [&](TCoolBtn* b) { return b->grab().toImage().pixelColor(0, 0) == frame; };

    w.second->setFocus();
    QVERIFY(w.second->isActiveButton() && !w.first->isActiveButton());
    QVERIFY(framed(w.second) && !framed(w.first));

    // Another kind of control takes the focus: no button is active.
    w.edit->setFocus();
    QVERIFY(!w.first->isActiveButton() && !w.second->isActiveButton());
    QVERIFY(!framed(w.first) && !framed(w.second));

    // The window loses activation: the button that had the focus stays the active one, framed
    // but without the focus rectangle.
    w.first->setFocus();
    const QColor focusDot = w.first->grab().toImage().pixelColor(4, 4);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w.first->hasFocus());
    QVERIFY(w.first->isActiveButton());
    const QImage inactive = w.first->grab().toImage();
    QCOMPARE(inactive.pixelColor(0, 0), frame);
    QVERIFY(inactive.pixelColor(4, 4) != focusDot);
}

void CoolBtnTest::keyboardClicks_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    QTest::newRow("space") << int(Qt::Key_Space) << 1;
    QTest::newRow("return") << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0;
}

void CoolBtnTest::keyboardClicks() {
    QFETCH(int, key);
    QFETCH(int, clicks);
    ActiveWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    QSignalSpy clicked(w.first, &QAbstractButton::clicked);
    QTest::keyClick(w.first, Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(CoolBtnTest)
#include "CoolBtnTest.moc"
