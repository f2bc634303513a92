// The application shell: the failure display and its text, the message box and its answers,
// and failures leaving the window's handlers.
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "ApplicationPrompt.h"
#include "BoxAnswerer.h"
#include "CoolBtn.h"
#include "CoolMemo.h"
#include "Exception.h"
#include "FailureText.h"
#include "FaultyHive.h"
#include "Lreset.h"
#include "ResetProcedure.h"
#include "SqliteHive.h"
#include "TestMain.h"

Q_DECLARE_METATYPE(BoxAnswerer::Answer)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// A prompt that fails instead of asking, as a handler's failure would.
class FailingPrompt : public lreset::Prompt {
  public:
    std::function<void()> fail;
    int ask(std::string_view, std::string_view, std::uint32_t) override {
        fail();
        return lreset::kIdCancel;
    }
};

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failureTextEndsWithAFullStop_data();
    void failureTextEndsWithAFullStop();
    void failureDisplayShowsTheMessageUnderTheTitle();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void resetWarningGoesThroughTheApplicationBox();

    void failuresLeavingAHandler_data();
    void failuresLeavingAHandler();
    void registryFailureInReinitIsShownAndTheWindowGoesOn();

  private:
    TForm1& openForm(lreset::Hive& hive, lreset::Prompt& prompt);
    QStringList lines() const;

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<lreset::SqliteHive> hive_;
    std::unique_ptr<TForm1> form_;
};

void ShellTest::initTestCase() {
    TApplication::setTitle(QStringLiteral("lreset"));
}

void ShellTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->path()));
    hive_ = std::make_unique<lreset::SqliteHive>(std::filesystem::path(
        folder_->filePath(QStringLiteral("lyrano/hkcu.sqlite")).toStdString()));
}

void ShellTest::cleanup() {
    form_.reset();
    hive_.reset();
    folder_.reset();
}

TForm1& ShellTest::openForm(lreset::Hive& hive, lreset::Prompt& prompt) {
    form_ = std::make_unique<TForm1>(hive, prompt);
    form_->show();
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTRY_VERIFY(form_->Cool->lineCount() > 0);
    }();
    return *form_;
}

QStringList ShellTest::lines() const {
    return form_->Cool->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ShellTest::failureTextEndsWithAFullStop_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("letter") << QByteArray("Boom") << QByteArray("Boom.");
    QTest::newRow("digit") << QByteArray("Error 5") << QByteArray("Error 5.");
    QTest::newRow("question mark") << QByteArray("Why?") << QByteArray("Why?.");
    QTest::newRow("colon") << QByteArray("Key:") << QByteArray("Key:.");
    QTest::newRow("slash, just above") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("backslash") << QByteArray("\\Software\\Lyrano\\Lyro")
                               << QByteArray("\\Software\\Lyrano\\Lyro.");
    QTest::newRow("accented letter") << QByteArray("clé") << QByteArray("clé.");
    QTest::newRow("euro sign") << QByteArray("5 €") << QByteArray("5 €.");
    QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("exclamation") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("hyphen") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("bracket") << QByteArray("(a)") << QByteArray("(a)");
    QTest::newRow("double quote") << QByteArray("\"a\"") << QByteArray("\"a\"");
    QTest::newRow("single quote") << QByteArray("'a'") << QByteArray("'a'");
    QTest::newRow("blank") << QByteArray("a ") << QByteArray("a ");
    QTest::newRow("line break") << QByteArray("a\r\n") << QByteArray("a\r\n");
    QTest::newRow("only a full stop") << QByteArray(".") << QByteArray(".");
}

void ShellTest::failureTextEndsWithAFullStop() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    const std::string text = lreset::failureText(message.toStdString());
    QCOMPARE(QByteArray::fromStdString(text), shown);
}

void ShellTest::failureDisplayShowsTheMessageUnderTheTitle() {
    BoxAnswerer user(BoxAnswerer::Answer::kOk);
    TApplication::ShowException(
        lreset::ERegistryException("Echec à la création de la clé \\Software\\Lyrano\\Lyro"));
    QCOMPARE(user.boxes().size(), 1);
    const BoxAnswerer::Box& box = user.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("lreset"));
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
    if (buttons.isEmpty()) {
        QVERIFY(user.boxes().isEmpty());
        return;
    }
    QCOMPARE(user.boxes().size(), 1);
    const BoxAnswerer::Box& box = user.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Caption"));
    QCOMPARE(box.text, QStringLiteral("Text"));
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
    QCOMPARE(box.icon, icon);
}

void ShellTest::resetWarningGoesThroughTheApplicationBox() {
    BoxAnswerer user(BoxAnswerer::Answer::kCancel);
    lreset::ApplicationPrompt prompt;
    QCOMPARE(prompt.ask(lreset::kResetWarningText, lreset::kResetWarningCaption,
                        lreset::kResetWarningFlags),
             lreset::kIdCancel);
    QCOMPARE(user.boxes().size(), 1);
    QCOMPARE(user.boxes().front().caption, QStringLiteral("Lreset  Warning"));
    QCOMPARE(user.boxes().front().text, fromView(lreset::kResetWarningText));
    QCOMPARE(user.boxes().front().icon, QMessageBox::Warning);
}

void ShellTest::failuresLeavingAHandler_data() {
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("registry failure")
        << std::function<void()>([] { throw lreset::ERegistryException("Echec"); })
        << QStringList{QStringLiteral("lreset|Echec.")};
    QTest::newRow("message ending in '!'")
        << std::function<void()>([] { throw lreset::EInvalidOperation("Stop!"); })
        << QStringList{QStringLiteral("lreset|Stop!")};
    QTest::newRow("empty message") << std::function<void()>([] { throw lreset::Exception(""); })
                                   << QStringList{QStringLiteral("lreset|")};
    QTest::newRow("abort is silent")
        << std::function<void()>([] { throw lreset::EAbort("never shown"); }) << QStringList{};
    QTest::newRow("outside the family")
        << std::function<void()>([] { throw std::runtime_error("odd"); })
        << QStringList{QStringLiteral("lreset|odd.")};
}

void ShellTest::failuresLeavingAHandler() {
    QFETCH(std::function<void()>, fail);
    QFETCH(QStringList, shown);
    FailingPrompt prompt;
    prompt.fail = fail;
    TForm1& form = openForm(*hive_, prompt);
    BoxAnswerer user(BoxAnswerer::Answer::kOk);

    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QStringList seen;
    for (const BoxAnswerer::Box& box : user.boxes()) {
        seen << box.caption + QLatin1Char('|') + box.text;
    }
    QCOMPARE(seen, shown);

    // The loop goes on and the window still answers.
    QVERIFY(form.isVisible());
    QTest::mouseClick(form.CoolBtn1, Qt::LeftButton);
    QCOMPARE(lines().size(), 4);
}

void ShellTest::registryFailureInReinitIsShownAndTheWindowGoesOn() {
    lreset::testing::FaultyHive faulty(*hive_);
    struct Yes : lreset::Prompt {
        int ask(std::string_view, std::string_view, std::uint32_t) override {
            return lreset::kIdOk;
        }
    } yes;
    TForm1& form = openForm(faulty, yes);
    faulty.failWhen(lreset::testing::FaultyHive::Call::kCreate, "Lyrano\\Lyro");
    BoxAnswerer user(BoxAnswerer::Answer::kOk);

    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QCOMPARE(user.boxes().size(), 1);
    QCOMPARE(user.boxes().front().caption, QStringLiteral("lreset"));
    QCOMPARE(user.boxes().front().text,
             QStringLiteral("Echec à la création de la clé \\Software\\Lyrano\\Lyro."));
    QCOMPARE(user.boxes().front().icon, QMessageBox::Critical);
    QCOMPARE(lines(), QStringList{QStringLiteral("Database found")});

    // Nothing is in the way of the next run.
    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QCOMPARE(user.boxes().size(), 1);
    QCOMPARE(lines().size(), 6);
}

LRESET_TEST_MAIN(ShellTest)
#include "ShellTest.moc"
