// SPDX-License-Identifier: MIT
// The application shell without a window: the failure display, the message box and its
// answers, and the prompt that asks through it.
#include <QtTest>

#include "ApplicationPrompt.h"
#include "BoxAnswerer.h"
#include "Exception.h"
#include "ResetProcedure.h"
#include "TestMain.h"

// The metatype declaration lets Answer be used as a QTest data column.
Q_DECLARE_METATYPE(BoxAnswerer::Answer)

namespace {

QString fromView(std::string_view text) {
    // The length is passed explicitly because a string_view's data need not end with a null
    // character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void failureDisplayShowsTheMessageUnderTheTitle();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void resetWarningGoesThroughTheApplicationBox();
};

void ShellTest::initTestCase() {
    // The title is set once for every test; the failure display uses it as the box's caption.
    TApplication::setTitle(QStringLiteral("lreset"));
}

void ShellTest::failureDisplayShowsTheMessageUnderTheTitle() {
    // The BoxAnswerer answers every box with OK and records each box, which the checks below read.
    BoxAnswerer user(BoxAnswerer::Answer::kOk);
    TApplication::ShowException(
        lreset::ERegistryException("Echec à la création de la clé \\Software\\Lyrano\\Lyro"));
    QCOMPARE(user.boxes().size(), 1);
    const BoxAnswerer::Box& box = user.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("lreset"));
    // The text shown is the exception's message with a full stop added at the end.
    QCOMPARE(box.text, QStringLiteral("Echec à la création de la clé \\Software\\Lyrano\\Lyro."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

void ShellTest::messageBoxAnswers_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<BoxAnswerer::Answer>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QMessageBox::Icon>("icon");
    const QStringList ok = {QStringLiteral("OK")};
    const QStringList okCancel = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    using A = BoxAnswerer::Answer;
    // In the one-button box, OK, Esc and the close box all return 1. In the OK/Cancel rows,
    // Cancel, Esc and the close box all return 2.
    QTest::newRow("OK box, OK") << 0x10u << A::kOk << 1 << ok << QMessageBox::Critical;
    QTest::newRow("OK box, Esc") << 0x10u << A::kEscape << 1 << ok << QMessageBox::Critical;
    QTest::newRow("OK box, close box") << 0x10u << A::kCloseBox << 1 << ok << QMessageBox::Critical;
    QTest::newRow("OK/Cancel, OK") << 0x31u << A::kOk << 1 << okCancel << QMessageBox::Warning;
    QTest::newRow("OK/Cancel, Cancel")
        << 0x31u << A::kCancel << 2 << okCancel << QMessageBox::Warning;
    QTest::newRow("OK/Cancel, Esc") << 0x31u << A::kEscape << 2 << okCancel << QMessageBox::Warning;
    QTest::newRow("OK/Cancel, close box")
        << 0x31u << A::kCloseBox << 2 << okCancel << QMessageBox::Warning;
    QTest::newRow("OK/Cancel, no icon") << 0x01u << A::kOk << 1 << okCancel << QMessageBox::NoIcon;
    // Flags that ask for a button set the shell does not offer return 0 and show no box at all.
    QTest::newRow("Yes/No is not offered")
        << 0x04u << A::kOk << 0 << QStringList{} << QMessageBox::NoIcon;
}

void ShellTest::messageBoxAnswers() {
    QFETCH(uint, flags);
    QFETCH(BoxAnswerer::Answer, answer);
    QFETCH(int, result);
    QFETCH(QStringList, buttons);
    QFETCH(QMessageBox::Icon, icon);
    BoxAnswerer user(answer);
    QCOMPARE(TApplication::MessageBox(QStringLiteral("Text"), QStringLiteral("Caption"), flags),
             result);
    // An empty list of expected buttons means that no box may appear.
    if (buttons.isEmpty()) {
        QVERIFY(user.boxes().isEmpty());
        return;
    }
    QCOMPARE(user.boxes().size(), 1);
    const BoxAnswerer::Box& box = user.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Caption"));
    QCOMPARE(box.text, QStringLiteral("Text"));
    QCOMPARE(box.buttons, buttons);
    // Every box that appears has OK as its default button.
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
    QCOMPARE(box.icon, icon);
}

void ShellTest::resetWarningGoesThroughTheApplicationBox() {
    BoxAnswerer user(BoxAnswerer::Answer::kCancel);
    lreset::ApplicationPrompt prompt;
    // The box is answered with Cancel, and ask must return kIdCancel, so the prompt passes the
    // box's answer straight back.
    QCOMPARE(prompt.ask(lreset::kResetWarningText, lreset::kResetWarningCaption,
                        lreset::kResetWarningFlags),
             lreset::kIdCancel);
    QCOMPARE(user.boxes().size(), 1);
    // The caption has two spaces between its words, and the comparison is exact.
    QCOMPARE(user.boxes().front().caption, QStringLiteral("Lreset  Warning"));
    QCOMPARE(user.boxes().front().text, fromView(lreset::kResetWarningText));
    QCOMPARE(user.boxes().front().icon, QMessageBox::Warning);
}

LRESET_TEST_MAIN(ShellTest)
#include "ShellTest.moc"
