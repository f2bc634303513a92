// SPDX-License-Identifier: MIT
// TCoolMemo: the panel's wallpaper lined up under the text area, the text colour, counting
// and appending lines, and that the user can select and copy but never change the text.
#include <QtTest>

#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>

#include "ControlsTestSupport.h"
#include "CoolImages.h"
#include "CoolMemo.h"
#include "CoolPanel.h"

using namespace controls_test;

namespace {

// The main window's arrangement: the memo at (112, 64), 233 by 129, on a 357 by 210 panel.
struct MemoOnPanel {
    // images is declared before panel, so it is destroyed after the panel. The memo is a child of
    // the panel, and Qt deletes it together with the panel.
    TCoolImages images;
    TCoolPanel panel;
    TCoolMemo* memo = new TCoolMemo(&panel);

    // With wallpaper false the panel gets no image list, so it paints its colour instead.
    explicit MemoOnPanel(bool wallpaper = true) {
        images.add(testWallpaper(350, 350));
        if (wallpaper) {
            panel.setCoolImages(&images);
            panel.setIdWallpaper(0);
        }
        // As a TColor, 0x123456 comes out on screen with its bytes reversed, as qRgb(0x56, 0x34,
        // 0x12); background() expects it in that form.
        panel.setColor(0x123456u);
        panel.resize(357, 210);
        memo->setGeometry(112, 64, 233, 129);
    }

    // The text area in panel coordinates.
    QRect textArea() const {
        // The viewport's top-left corner is mapped into panel coordinates, so the box can index a
        // grab of the whole panel directly.
        return QRect(memo->viewport()->mapTo(&panel, QPoint(0, 0)), memo->viewport()->size());
    }

    QRgb background(int x, int y) const {
        // Each pixel is expected to show the wallpaper tiled from the panel's origin. For example,
        // panel pixel (400, 70) should be wallpaperPixel(50, 70). Without a list, every pixel
        // should be the panel colour.
        return panel.CoolImages() ? wallpaperPixel(x % 350, y % 350) : qRgb(0x56, 0x34, 0x12);
    }

    // Pixels of `area` (panel coordinates) of `shot` that differ from the panel background.
    int strayPixels(const QImage& shot, const QRect& area) const {
        int stray = 0;
        // QRect::bottom() and right() are the last pixel inside the rectangle, not one past it, so
        // the loops use <=.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                stray += shot.pixel(x, y) != background(x, y) ? 1 : 0;
            }
        }
        return stray;
    }
};

}  // namespace

class CoolMemoTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { useTestLook(); }

    void showsPanelBackgroundUnderTextArea_data();
    void showsPanelBackgroundUnderTextArea();
    void drawsTextInFontColor();
    void countsShownLines_data();
    void countsShownLines();
    void appendsAtEndWhateverSelected();
    void userCannotChangeText();
    void userCanCopyAndTabOut();
};

void CoolMemoTest::showsPanelBackgroundUnderTextArea_data() {
    QTest::addColumn<bool>("wallpaper");
    QTest::newRow("wallpaper") << true;
    QTest::newRow("panel colour") << false;
}

void CoolMemoTest::showsPanelBackgroundUnderTextArea() {
    QFETCH(bool, wallpaper);
    MemoOnPanel f(wallpaper);
    const QImage shot = f.panel.grab().toImage();
    // The size check stops a zero count from passing just because the text area is empty or tiny.
    QVERIFY(f.textArea().width() > 150 && f.textArea().height() > 100);
    QCOMPARE(f.strayPixels(shot, f.textArea()), 0);
}

void CoolMemoTest::drawsTextInFontColor() {
    MemoOnPanel f;
    QFont font = f.memo->font();
    // With antialiasing off, the glyphs' pixels are exactly the font colour, with no blended
    // edges.
    font.setStyleStrategy(QFont::NoAntialias);
    f.memo->setFont(font);
    // 0x0000FF as a TColor is red, so the text's pixels are counted as qRgb(255, 0, 0) below.
    f.memo->setFontColor(0x0000FFu);
    f.memo->appendLine(QStringLiteral("MMMM HHHH"));
    const QImage shot = f.panel.grab().toImage().copy(f.textArea());
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            red += shot.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        }
    }
    QVERIFY(red > 20);
}

void CoolMemoTest::countsShownLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    // An empty memo has no lines, but an appended empty string still counts as one. The wrapped
    // row allows 2 to 6 lines because where the text wraps depends on the font's metrics.
    QTest::newRow("empty") << QStringList{} << 0 << 0;
    QTest::newRow("one line") << QStringList{QStringLiteral("Database found")} << 1 << 1;
    QTest::newRow("empty line") << QStringList{QString()} << 1 << 1;
    QTest::newRow("three lines") << QStringList{QStringLiteral("Version 1.0"), QStringLiteral("a"),
                                                QStringLiteral("b")}
                                 << 3 << 3;
    QTest::newRow("wrapped line") << QStringList{QStringLiteral(
                                         "Reinitialise les registres de Lyrano en cas de problemes "
                                         "Reinit the Lyrano registries in case of problems")}
                                  << 2 << 6;
}

void CoolMemoTest::countsShownLines() {
    QFETCH(QStringList, lines);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    MemoOnPanel f;
    // The panel is shown and exposed so the memo has its real width before lines wrap and are
    // counted.
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    for (const QString& line : lines) {
        f.memo->appendLine(line);
    }
    QVERIFY(f.memo->lineCount() >= atLeast);
    QVERIFY(f.memo->lineCount() <= atMost);
    // Each appended line ends with a newline, so the text is the lines joined with '\n' plus one
    // more '\n'. With no lines, the text is empty.
    QCOMPARE(f.memo->toPlainText(), lines.isEmpty() ? QString() : lines.join('\n') + '\n');
}

void CoolMemoTest::appendsAtEndWhateverSelected() {
    MemoOnPanel f;
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    // Thirty lines give enough text to scroll, so the caret's final position is checked after a
    // scroll.
    for (int i = 0; i < 30; ++i) {
        f.memo->appendLine(QStringLiteral("line %1").arg(i));
    }
    // The user scrolls back to the top and selects part of the first line.
    f.memo->verticalScrollBar()->setValue(0);
    // This selects characters 2 to 5 of the first line and places the caret there, away from the
    // end.
    QTextCursor selection(f.memo->document());
    selection.setPosition(2);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    f.memo->setTextCursor(selection);

    // Even with a selection near the top, the new line must go after the last one. The selection
    // is dropped, and the caret moves to the end and stays in view.
    f.memo->appendLine(QStringLiteral("Version 1.0"));
    QVERIFY(f.memo->toPlainText().endsWith(QStringLiteral("line 29\nVersion 1.0\n")));
    QVERIFY(f.memo->toPlainText().startsWith(QStringLiteral("line 0\n")));
    const QTextCursor caret = f.memo->textCursor();
    QVERIFY(!caret.hasSelection());
    QVERIFY(caret.atEnd());
    QVERIFY(f.memo->viewport()->rect().contains(f.memo->cursorRect()));
    QCOMPARE(f.memo->lineCount(), 31);
    // Scrolled down, the wallpaper still lines up: the document margin holds no text.
    QRect margin = f.textArea();
    margin.setWidth(2);
    QCOMPARE(f.strayPixels(f.panel.grab().toImage(), margin), 0);
}

void CoolMemoTest::userCannotChangeText() {
    MemoOnPanel f;
    f.panel.show();
    // The test waits until the window is active so the key events reach the focused memo.
    QVERIFY(QTest::qWaitForWindowActive(&f.panel));
    f.memo->appendLine(QStringLiteral("Database found"));
    f.memo->setFocus();
    // The clipboard is filled first so that Ctrl+V would have something to paste if pasting were
    // allowed.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    QTest::keyClicks(f.memo, QStringLiteral("typed"));
    QTest::keyClick(f.memo, Qt::Key_Return);
    QTest::keyClick(f.memo, Qt::Key_Backspace);
    QTest::keyClick(f.memo, Qt::Key_Home);
    QTest::keyClick(f.memo, Qt::Key_Delete);
    QTest::keyClick(f.memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f.memo, Qt::Key_X, Qt::ControlModifier);
    // After typing, Return, Backspace, Delete, paste and cut, the text must be exactly what
    // appendLine put there.
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("Database found\n"));
}

void CoolMemoTest::userCanCopyAndTabOut() {
    MemoOnPanel f;
    auto* button = new QPushButton(&f.panel);
    button->setGeometry(10, 10, 50, 20);
    // StrongFocus lets the button take the focus by Tab, so the Tab test has somewhere to go.
    button->setFocusPolicy(Qt::StrongFocus);
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.panel));
    f.memo->appendLine(QStringLiteral("Database found"));
    f.memo->setFocus();

    QTest::keyClick(f.memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Database found\n"));

    // Tab must move the focus to the button rather than insert a tab character into the memo.
    QTest::keyClick(f.memo, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
}

QTEST_MAIN(CoolMemoTest)
#include "CoolMemoTest.moc"
