// SPDX-License-Identifier: MIT
// The main window as the user meets it: its frame and layout, the presence check at the
// first paint, the three buttons, the keyboard, and what ends up on screen.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "CoolBtn.h"
#include "CoolImages.h"
#include "CoolMemo.h"
#include "CoolPanel.h"
#include "ExpectedLog.h"
#include "FormFixture.h"
#include "Lreset.h"
#include "ResetProcedure.h"
#include "TestMain.h"

namespace {

// Answers the reset's warning as told, and remembers what it was asked.
class ScriptedPrompt : public lreset::Prompt {
  public:
    // Each test starts with OK as the answer because init() replaces prompt_ with a fresh
    // ScriptedPrompt, so a row that wants Cancel must set this before openForm().
    int answer = lreset::kIdOk;
    // One entry per call, as "caption|text|flags". Tests compare the whole list, so they check how
    // many times the warning was raised as well as what it said.
    QStringList asked;

    // The caption and text are filled in by one multi-argument arg(), and flags by a second arg()
    // in decimal. reinitResetsOnlyWhenConfirmed builds its expected string in the same two steps,
    // so both sides format the flags alike.
    int ask(std::string_view text, std::string_view caption, std::uint32_t flags) override {
        asked << QStringLiteral("%1|%2|%3")
                     .arg(QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                          QString::fromUtf8(text.data(), qsizetype(text.size())))
                     .arg(flags);
        // The returned value decides the outcome: the OK row of reinitResetsOnlyWhenConfirmed
        // expects a reset, and the Cancel row expects nothing changed.
        return answer;
    }
};

// The lines About appends per click. Tests add this list once for each click, after the "Database
// found" line from the first paint.
const QStringList kAbout = {
    QStringLiteral("Version 1.0"),
    QStringLiteral("Reinit the Lyrano registries in case of problems"),
    QStringLiteral("Reinitialise les registres de Lyrano en cas de problemes"),
};

// Converts each std::string with fromStdString, which reads it as UTF-8. An empty vector gives an
// empty list.
QStringList toQStringList(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) {
        list << QString::fromStdString(line);
    }
    return list;
}

// The log a confirmed reset is expected to add. It is built once at static initialisation from the
// shared expectedLog(), so these tests and that helper cannot drift apart.
const QStringList kFullReset = toQStringList(lreset::testing::expectedLog());

// Largest absolute difference over red, green and blue, ignoring alpha. For example, (10,20,30)
// against (12,18,35) gives max(2,2,5) = 5. The screenshot tests accept 1, which tolerates
// off-by-one rounding but no visible change.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

// Each slot gets a window from a freshly set-up fixture, since init and cleanup run around every
// test function and every data row.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void windowIsAFixedCentredWindowWithACloseBoxOnly();
    void controlsAreBuiltInOrderWithTheirBounds_data();
    void controlsAreBuiltInOrderWithTheirBounds();
    void buttonsShowTheirHints_data();
    void buttonsShowTheirHints();
    void windowsFontStandsInWithItsMetrics();

    void firstPaintChecksOnceAndCreatesTheKey();
    void checkRunsAgainOnlyWhileTheLogIsEmpty();
    void restrictedKeyDisablesReinitForGood();
    void disabledReinitLeavesNoControlFocused_data();
    void disabledReinitLeavesNoControlFocused();

    void aboutAppendsItsThreeLinesOnEveryClick();
    void reinitResetsOnlyWhenConfirmed_data();
    void reinitResetsOnlyWhenConfirmed();

    void focusStartsOnReinitAndTabFollowsTheTabOrder();
    void keysOnTheFocusedButton_data();
    void keysOnTheFocusedButton();
    void typingIntoTheLogChangesNothing();

    void wallpaperTilesFromTheTopLeftCorner();
    void wallpaperShowsAroundTheLogoAndThroughTheLog();
    void aboutFaceRunsFromButtonFaceToButtonShadow();

  private:
    // Passes prompt_ so the reset's warning is answered by the scripted prompt, and each question
    // is recorded in prompt_.asked.
    TForm1& openForm() { return fixture_.open(prompt_); }
    QStringList lines() const { return fixture_.lines(); }
    // Converts to RGB32 so pixel() values compare like for like with the wallpaper, which the
    // tests also convert to RGB32.
    QImage screenshot();

    FormFixture fixture_;
    // Held by value and reassigned in init; openForm hands it over by reference.
    ScriptedPrompt prompt_;
};

// The fixture is set up first, then the prompt is cleared of the previous test's answer and
// questions.
void MainWindowTest::init() {
    fixture_.setUp();
    prompt_ = ScriptedPrompt{};
}

void MainWindowTest::cleanup() {
    fixture_.tearDown();
}

QImage MainWindowTest::screenshot() {
    return fixture_.form().grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void MainWindowTest::windowIsAFixedCentredWindowWithACloseBoxOnly() {
    TForm1& form = openForm();
    QCOMPARE(form.windowTitle(), QStringLiteral("Reinit Lyrano"));
    // The minimum and maximum sizes equal the size, so the window cannot be resized by dragging.
    QCOMPARE(form.size(), QSize(357, 210));
    QCOMPARE(form.minimumSize(), QSize(357, 210));
    QCOMPARE(form.maximumSize(), QSize(357, 210));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(form.isWindow());
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));

    // The frame's centre may sit up to 2 pixels away, in x and y together, from the screen's
    // centre. The frame's odd width of 357 cannot be centred exactly.
    const QPoint screenCentre = form.screen()->geometry().center();
    QVERIFY2((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window at %1,%2")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())));
}

void MainWindowTest::controlsAreBuiltInOrderWithTheirBounds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    // In creation order; the panel is the window's client area.
    QTest::newRow("CoolPanel1") << "CoolPanel1" << QRect(0, 0, 357, 210);
    // Each rect is in the panel's coordinates. The panel sits at 0,0 and fills the window, so
    // these are window coordinates as well.
    QTest::newRow("Image1") << "Image1" << QRect(57, 1, 225, 49);
    QTest::newRow("Reinit") << "Reinit" << QRect(16, 64, 75, 57);
    QTest::newRow("CoolBtn2") << "CoolBtn2" << QRect(16, 168, 75, 25);
    QTest::newRow("Cool") << "Cool" << QRect(112, 64, 233, 129);
    QTest::newRow("CoolBtn1") << "CoolBtn1" << QRect(16, 136, 75, 25);
}

void MainWindowTest::controlsAreBuiltInOrderWithTheirBounds() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    TForm1& form = openForm();
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), bounds);
    // The panel row checks only its bounds. Every other row also checks its parent and the full
    // order of the panel's children.
    if (name != QLatin1String("CoolPanel1")) {
        QCOMPARE(control->parentWidget(), form.CoolPanel1);
        QWidgetList order;
        // children() keeps creation order. Objects that are not widgets are left out so only
        // controls are compared.
        for (QObject* child : form.CoolPanel1->children()) {
            if (child->isWidgetType()) {
                order << static_cast<QWidget*>(child);
            }
        }
        // Creation order puts About last, after the log, unlike its place in the tab order.
        const QWidgetList expected = {form.Image1, form.Reinit, form.CoolBtn2, form.Cool,
                                      form.CoolBtn1};
        QCOMPARE(order, expected);
    }
    // The image list has no window; the window owns it and the panel paints from it.
    QCOMPARE(form.CoolImages1->parent(), &form);
    QCOMPARE(form.CoolPanel1->CoolImages(), form.CoolImages1);
    // The 350×350 size is the same one wallpaperTilesFromTheTopLeftCorner finds in the wallpaper
    // resource.
    QCOMPARE(form.CoolImages1->bitmap(form.CoolPanel1->idWallpaper()).size(), QSize(350, 350));
}

void MainWindowTest::buttonsShowTheirHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("REINIT") << "Reinit"
                            << "REINIT"
                            << "Reinitialisation";
    QTest::newRow("EXIT") << "CoolBtn2"
                          << "EXIT"
                          << "Sortie";
    QTest::newRow("About") << "CoolBtn1"
                           << "About"
                           << "A Propos";
}

void MainWindowTest::buttonsShowTheirHints() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TForm1& form = openForm();
    auto* button = form.findChild<TCoolBtn*>(name);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    // The hint stays up for 2500 ms.
    QCOMPARE(button->toolTipDuration(), 2500);
    // The button is passed as the widget so any style set on it, not only the application's, gives
    // the 500 ms wake-up delay.
    QCOMPARE(button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button), 500);
    QVERIFY(button->font().bold() && button->font().italic());
    // The rest of the window shows no hint.
    QVERIFY(form.Cool->toolTip().isEmpty() && form.CoolPanel1->toolTip().isEmpty() &&
            form.Image1->toolTip().isEmpty());
}

// "MS Sans Serif" is a Windows font; where neither it nor its TrueType successor is installed,
// every control that names it is drawn in Liberation Sans, which has its metrics, rather than in
// whatever sans-serif comes first.
void MainWindowTest::windowsFontStandsInWithItsMetrics() {
    // Lists the families installed on this machine, which decides whether the substitution can be
    // checked at all.
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(QStringLiteral("MS Sans Serif")) ||
        installed.contains(QStringLiteral("Microsoft Sans Serif"))) {
        QSKIP("a Windows font is installed here; it is used as it is");
    }
    QVERIFY2(installed.contains(QStringLiteral("Liberation Sans")),
             "Liberation Sans is not installed (Debian: fonts-liberation2)");
    TForm1& form = openForm();
    for (const QWidget* control : std::initializer_list<const QWidget*>{form.Reinit, form.CoolBtn2,
                                                                        form.CoolBtn1, form.Cool}) {
        // The family asked for stays the Windows name. QFontInfo reports the family actually used
        // for drawing, which must be the substitute.
        QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

void MainWindowTest::firstPaintChecksOnceAndCreatesTheKey() {
    // build() without show() lets the test look at the log and the key before any paint happens.
    TForm1& form = fixture_.build(prompt_);
    // Flushes events that are already posted, so a check started by anything other than a paint
    // would already show in the log.
    QCoreApplication::processEvents();
    QCOMPARE(form.Cool->lineCount(), 0);  // nothing before the window paints
    QVERIFY(!fixture_.probe().exists("\\Software\\Lyrano"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QTRY_COMPARE polls until the paint has happened and written its one line.
    QTRY_COMPARE(lines(), QStringList{QStringLiteral("Database found")});
    QVERIFY(fixture_.probe().exists("\\Software\\Lyrano\\Lyro"));
    // The key exists after the check but holds no values.
    QCOMPARE(fixture_.values("\\Software\\Lyrano\\Lyro"), QStringList{});
    QVERIFY(form.Reinit->isEnabled());

    // Repaints, whole or partial, and hiding and showing again add nothing.
    form.update();
    form.CoolPanel1->repaint();
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Gives any late paint time to arrive before showing that the log still has one line.
    QTest::qWait(100);
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")});
}

void MainWindowTest::checkRunsAgainOnlyWhileTheLogIsEmpty() {
    TForm1& form = openForm();
    // Written after the first check. The rerun below must leave this value as it is.
    fixture_.probe().setDword("\\Software\\Lyrano\\Lyro", "Width", 800);

    // An empty log at the next paint runs the check again; it changes no value.
    form.Cool->clear();
    // With the log emptied, this repaint is the next paint and runs the check again.
    form.CoolPanel1->update();
    QTRY_COMPARE(lines(), QStringList{QStringLiteral("Database found")});
    QCOMPARE(fixture_.values("\\Software\\Lyrano\\Lyro"),
             QStringList{QStringLiteral("Width=dword:800")});

    // Called directly with a line in the log, it does nothing.
    form.FormPaint();
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")});
}

void MainWindowTest::restrictedKeyDisablesReinitForGood() {
    fixture_.probe().create("\\Software\\Lyrano\\Lyro");
    // Lyro exists but only for reading, which the check reports as "Database not found".
    fixture_.probe().setRights("\\Software\\Lyrano\\Lyro", lreset::kKeyRead);
    TForm1& form = openForm();
    QCOMPARE(lines(), QStringList{QStringLiteral("Database not found")});
    QVERIFY(!form.Reinit->isEnabled());

    // A click on the disabled button reaches no handler, so the prompt is never asked.
    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(prompt_.asked.isEmpty());

    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.CoolBtn2->setFocus();
    QStringList visited;
    // Starting on EXIT, Tab skips the disabled REINIT and wraps: EXIT, memo, About, EXIT, memo.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"Cool", "CoolBtn1", "CoolBtn2", "Cool"}));

    QTest::mouseClick(form.CoolBtn1, Qt::LeftButton);
    // About still works with REINIT off.
    QCOMPARE(lines(), QStringList{QStringLiteral("Database not found")} + kAbout);
    QVERIFY(!form.Reinit->isEnabled());
}

void MainWindowTest::disabledReinitLeavesNoControlFocused_data() {
    // Stored as int and cast back to Qt::KeyboardModifiers when the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focusedNext");
    // REINIT's place in the tab order REINIT, EXIT, memo, About.
    QTest::newRow("Tab goes on to EXIT") << int(Qt::NoModifier) << QStringLiteral("CoolBtn2");
    QTest::newRow("Shift+Tab goes back to About")
        << int(Qt::ShiftModifier) << QStringLiteral("CoolBtn1");
}

// With a restricted Lyro the check turns REINIT off while it holds the focus. No control may
// take the focus in its stead: a stray Return or Space right after start-up must not reach
// EXIT (or any button).
void MainWindowTest::disabledReinitLeavesNoControlFocused() {
    QFETCH(int, modifiers);
    QFETCH(QString, focusedNext);
    fixture_.probe().create("\\Software\\Lyrano\\Lyro");
    fixture_.probe().setRights("\\Software\\Lyrano\\Lyro", lreset::kKeyRead);
    TForm1& form = openForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(lines(), QStringList{QStringLiteral("Database not found")});
    // The window itself holds the focus, not any of its controls.
    QCOMPARE(QApplication::focusWidget(), &form);

    // Return, Space and keypad Enter all reach the window, not a button, so the log keeps one
    // line.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QCoreApplication::processEvents();
    QCOMPARE(lines(), QStringList{QStringLiteral("Database not found")});
    QCOMPARE(QApplication::focusWidget(), &form);

    // Tab from the window itself moves to the neighbour of REINIT's slot in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget()->objectName(), focusedNext);
}

void MainWindowTest::aboutAppendsItsThreeLinesOnEveryClick() {
    TForm1& form = openForm();
    QTest::mouseClick(form.CoolBtn1, Qt::LeftButton);
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")} + kAbout);

    // With text selected at the top, the lines still go to the end, and the end is in view.
    QTextCursor top(form.Cool->document());
    // Selects from the start of the log to the end of the first word, leaving the cursor away from
    // the end.
    top.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    form.Cool->setTextCursor(top);
    QTest::mouseClick(form.CoolBtn1, Qt::LeftButton);
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")} + kAbout + kAbout);
    // characterCount() counts the final paragraph separator, so count − 1 is the last position the
    // cursor can take.
    QCOMPARE(form.Cool->textCursor().position(), form.Cool->document()->characterCount() - 1);
    // Polled because the log may scroll its view after the click returns.
    QTRY_VERIFY(form.Cool->viewport()->rect().contains(form.Cool->cursorRect()));
    // A value above 0 shows the view has actually scrolled away from the top.
    QVERIFY(form.Cool->verticalScrollBar()->value() > 0);
}

void MainWindowTest::reinitResetsOnlyWhenConfirmed_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("newLines");
    QTest::addColumn<QStringList>("lyro");
    QTest::addColumn<QStringList>("sizePos");
    // Confirmed: Stale is gone from Lyro, which then holds exactly these values, and SizePos gets
    // its own four.
    QTest::newRow("OK") << lreset::kIdOk << kFullReset
                        << QStringList{"Top=dword:0",      "Left=dword:0",     "Width=dword:559",
                                       "Height=dword:364", "pTop=dword:0",     "pLeft=dword:0",
                                       "pWidth=dword:760", "pHeight=dword:515"}
                        << QStringList{"Top=dword:0", "Left=dword:0", "Width=dword:640",
                                       "Height=dword:480"};
    // Cancelled: no log lines, Stale survives, and SizePos has no values.
    QTest::newRow("Cancel") << lreset::kIdCancel << QStringList{} << QStringList{"Stale=dword:7"}
                            << QStringList{};
}

void MainWindowTest::reinitResetsOnlyWhenConfirmed() {
    QFETCH(int, answer);
    QFETCH(QStringList, newLines);
    QFETCH(QStringList, lyro);
    QFETCH(QStringList, sizePos);
    // Written before the window opens, so the stale value exists before the first check.
    fixture_.probe().setDword("\\Software\\Lyrano\\Lyro", "Stale", 7);
    prompt_.answer = answer;
    TForm1& form = openForm();

    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    // Exactly one question, with the shared warning text, its caption and flags.
    QCOMPARE(prompt_.asked,
             QStringList{QStringLiteral("Lreset  Warning|%1|%2")
                             .arg(QString::fromUtf8(lreset::kResetWarningText.data(),
                                                    qsizetype(lreset::kResetWarningText.size())))
                             .arg(0x31)});
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")} + newLines);
    QCOMPARE(fixture_.values("\\Software\\Lyrano\\Lyro"), lyro);
    QCOMPARE(fixture_.values("\\Software\\Lyrano\\Ldir\\SizePos"), sizePos);
    // Ldir\Dir exists only after a confirmed reset. Only that row has new log lines, so their
    // presence stands for "confirmed".
    QCOMPARE(fixture_.probe().exists("\\Software\\Lyrano\\Ldir\\Dir"), !newLines.isEmpty());
    // REINIT stays usable whichever answer was given.
    QVERIFY(form.Reinit->isEnabled());
}

void MainWindowTest::focusStartsOnReinitAndTabFollowsTheTabOrder() {
    TForm1& form = openForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Reinit);

    QStringList forward;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    // Tab order is REINIT, EXIT, memo, About, and it wraps back to REINIT.
    QCOMPARE(forward, (QStringList{"CoolBtn2", "Cool", "CoolBtn1", "Reinit"}));

    QStringList backward;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        backward << QApplication::focusWidget()->objectName();
    }
    // Shift+Tab walks the same ring in reverse, ending back on REINIT.
    QCOMPARE(backward, (QStringList{"CoolBtn1", "Cool", "CoolBtn2", "Reinit"}));
}

void MainWindowTest::keysOnTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("newLines");
    QTest::newRow("Space clicks") << int(Qt::Key_Space) << kAbout;
    QTest::newRow("Enter clicks") << int(Qt::Key_Return) << kAbout;
    QTest::newRow("keypad Enter clicks") << int(Qt::Key_Enter) << kAbout;
    // Esc adds nothing and, as checked below, leaves the window open.
    QTest::newRow("Esc does nothing") << int(Qt::Key_Escape) << QStringList{};
}

void MainWindowTest::keysOnTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(QStringList, newLines);
    TForm1& form = openForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.CoolBtn1->setFocus();
    // Sent to About directly, after it has taken the focus in an active window.
    QTest::keyClick(form.CoolBtn1, Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")} + newLines);
    QVERIFY(form.isVisible());
}

void MainWindowTest::typingIntoTheLogChangesNothing() {
    TForm1& form = openForm();
    form.Cool->setFocus();
    // The log is read-only to the keyboard: typing, Return, Backspace and Delete leave the one
    // line as it is.
    QTest::keyClicks(form.Cool, QStringLiteral("xyz"));
    QTest::keyClick(form.Cool, Qt::Key_Return);
    QTest::keyClick(form.Cool, Qt::Key_Backspace);
    QTest::keyClick(form.Cool, Qt::Key_Delete);
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")});
}

void MainWindowTest::wallpaperTilesFromTheTopLeftCorner() {
    openForm();
    const QImage shot = screenshot();
    const QImage wallpaper =
        QImage(QStringLiteral(":/wallpaper.jpg")).convertToFormat(QImage::Format_RGB32);
    // The 350-pixel wallpaper is narrower than the window's 355 inner columns, so it must repeat.
    QCOMPARE(wallpaper.size(), QSize(350, 350));
    // Inside the one-pixel bevel, the rightmost columns start the wallpaper over again.
    for (int y = 1; y < 209; ++y) {
        for (int x = 350; x < 356; ++x) {
            QVERIFY2(channelDistance(shot.pixel(x, y), wallpaper.pixel(x - 350, y)) <= 1,
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }
    // Between the buttons and the log the wallpaper shows as it is.
    for (int y = 64; y < 193; ++y) {
        // Columns 95 to 107 lie between the buttons' right edge at 91 and the log's left edge at
        // 112. Rows 64 to 192 span the log's height, and the wallpaper shows untiled at the same
        // coordinates.
        for (int x = 95; x < 108; ++x) {
            QVERIFY2(channelDistance(shot.pixel(x, y), wallpaper.pixel(x, y)) <= 1,
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }
}

void MainWindowTest::wallpaperShowsAroundTheLogoAndThroughTheLog() {
    openForm();
    const QImage shot = screenshot();
    const QImage wallpaper =
        QImage(QStringLiteral(":/wallpaper.jpg")).convertToFormat(QImage::Format_RGB32);
    // Converted to ARGB32 so qAlpha can find the logo's transparent pixels.
    const QImage logo = QImage(QStringLiteral(":/logo.gif")).convertToFormat(QImage::Format_ARGB32);

    // Where the logo is transparent, the wallpaper shows.
    int transparent = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            // The offset 57,1 is Image1's position. Only rows inside the bevel, below window row
            // 209, are compared.
            if (qAlpha(logo.pixel(x, y)) == 0 && y + 1 < 209) {
                ++transparent;
                QVERIFY2(
                    channelDistance(shot.pixel(57 + x, 1 + y), wallpaper.pixel(57 + x, 1 + y)) <= 1,
                    qPrintable(QStringLiteral("logo at %1,%2").arg(x).arg(y)));
            }
        }
    }
    // At least one transparent pixel must exist, or the loop above would have checked nothing.
    QVERIFY(transparent > 0);

    // Below the one line of text, the log's area shows the wallpaper lined up with the rest.
    const TCoolMemo* memo = fixture_.form().Cool;
    // The viewport's geometry is relative to the memo. Adding the memo's position gives panel, and
    // so window, coordinates.
    const QRect text = memo->viewport()->geometry().translated(memo->pos());
    // Insets by 4 pixels at the sides and bottom and 40 at the top to clear the frame and the one
    // text line. For example, a viewport at (114,66) of 229×125 gives (118,106) of 221×81.
    const QRect blank(text.left() + 4, text.top() + 40, text.width() - 8, text.height() - 44);
    // Keeps the sampled area large enough that the check means something.
    QVERIFY(blank.width() > 100 && blank.height() > 40);
    for (int y = blank.top(); y <= blank.bottom(); ++y) {
        for (int x = blank.left(); x <= blank.right(); ++x) {
            QVERIFY2(channelDistance(shot.pixel(x, y), wallpaper.pixel(x, y)) <= 1,
                     qPrintable(QStringLiteral("log at %1,%2").arg(x).arg(y)));
        }
    }
}

void MainWindowTest::aboutFaceRunsFromButtonFaceToButtonShadow() {
    TForm1& form = openForm();
    const QImage shot = screenshot();
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor shadow = QApplication::palette().color(QPalette::Dark);
    // Face and shadow must differ by more than 20, or a flat button would pass as a gradient.
    QVERIFY(channelDistance(face.rgb(), shadow.rgb()) > 20);

    // A row between the raised edge and the caption, from inside the left edge to inside the
    // right one.
    const QRect about = form.CoolBtn1->geometry();
    // Two pixels in from the top, left and right edges, clear of the bevel.
    const int y = about.top() + 2;
    const int left = about.left() + 2;
    const int right = about.right() - 2;
    QVERIFY(channelDistance(shot.pixel(left, y), face.rgb()) <= 6);
    QVERIFY(channelDistance(shot.pixel(right, y), shadow.rgb()) <= 6);
    for (int x = left; x < right; ++x) {
        // Grey must not rise from left to right by more than 1, so the face darkens steadily
        // towards the shadow.
        QVERIFY2(qGray(shot.pixel(x, y)) >= qGray(shot.pixel(x + 1, y)) - 1,
                 qPrintable(QStringLiteral("at %1").arg(x)));
    }
}

LRESET_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
