// SPDX-License-Identifier: MIT
// Failures that leave the main window's handlers: shown in the application's failure display
// (or dropped, for EAbort), after which the window goes on answering.
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "BoxAnswerer.h"
#include "CoolBtn.h"
#include "Exception.h"
#include "FaultyHive.h"
#include "FormFixture.h"
#include "ResetProcedure.h"
#include "TestMain.h"

// Registers the function type as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// A prompt that fails instead of asking, as a handler's failure would.
class FailingPrompt : public lreset::Prompt {
  public:
    std::function<void()> fail;
    // Throws whatever the row gave; the return is reached only if fail returns normally.
    int ask(std::string_view, std::string_view, std::uint32_t) override {
        fail();
        return lreset::kIdCancel;
    }
};

}  // namespace

class HandlerFailureTest : public QObject {
    Q_OBJECT

  private slots:
    // This title is the caption every expected box carries.
    void initTestCase() { TApplication::setTitle(QStringLiteral("lreset")); }
    void init() { fixture_.setUp(); }
    void cleanup() { fixture_.tearDown(); }

    void failuresLeavingAHandler_data();
    void failuresLeavingAHandler();
    void registryFailureInReinitIsShownAndTheWindowGoesOn();

  private:
    FormFixture fixture_;
};

// Rows pair a throw with the boxes expected as "caption|text". A period is added to "Echec" and
// "odd" but not to "Stop!" or an empty message. EAbort shows no box, and std::runtime_error shows
// its own text.
void HandlerFailureTest::failuresLeavingAHandler_data() {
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

void HandlerFailureTest::failuresLeavingAHandler() {
    QFETCH(std::function<void()>, fail);
    QFETCH(QStringList, shown);
    FailingPrompt prompt;
    prompt.fail = fail;
    // The window is opened with the failing prompt, so the Reinit click's question throws the
    // row's failure.
    TForm1& form = fixture_.open(prompt);
    // Created after open, so it records only the boxes raised by the click.
    BoxAnswerer user(BoxAnswerer::Answer::kOk);

    // The click returns only after the handler and any box it opened are done, because BoxAnswerer
    // answers from the box's own event loop.
    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QStringList seen;
    for (const BoxAnswerer::Box& box : user.boxes()) {
        seen << box.caption + QLatin1Char('|') + box.text;
    }
    QCOMPARE(seen, shown);

    // The loop goes on and the window still answers.
    QVERIFY(form.isVisible());
    QTest::mouseClick(form.CoolBtn1, Qt::LeftButton);
    // A later click still reaches its handler, which leaves four lines in the log.
    QCOMPARE(fixture_.lines().size(), 4);
}

void HandlerFailureTest::registryFailureInReinitIsShownAndTheWindowGoesOn() {
    // FaultyHive stands in front of the fixture's hive; its failure is set only after open, so
    // start-up goes through.
    lreset::testing::FaultyHive faulty(fixture_.hive());
    struct Yes : lreset::Prompt {
        int ask(std::string_view, std::string_view, std::uint32_t) override {
            return lreset::kIdOk;
        }
    } yes;
    TForm1& form = fixture_.open(faulty, yes);
    // Only the create of this key fails; the expected message names it as \Software\Lyrano\Lyro.
    faulty.failWhen(lreset::testing::FaultyHive::Call::kCreate, "Lyrano\\Lyro");
    BoxAnswerer user(BoxAnswerer::Answer::kOk);

    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    QCOMPARE(user.boxes().size(), 1);
    QCOMPARE(user.boxes().front().caption, QStringLiteral("lreset"));
    QCOMPARE(user.boxes().front().text,
             QStringLiteral("Echec à la création de la clé \\Software\\Lyrano\\Lyro."));
    QCOMPARE(user.boxes().front().icon, QMessageBox::Critical);
    // After the failure, the log holds just the start-up line.
    QCOMPARE(fixture_.lines(), QStringList{QStringLiteral("Database found")});

    // Nothing is in the way of the next run.
    QTest::mouseClick(form.Reinit, Qt::LeftButton);
    // The test expects no second box and six log lines, so the failure set above must not strike
    // on this run.
    QCOMPARE(user.boxes().size(), 1);
    QCOMPARE(fixture_.lines().size(), 6);
}

// Runs the tests under TApplication, so the boxes come from the application's own failure display.
LRESET_TEST_MAIN(HandlerFailureTest)
#include "HandlerFailureTest.moc"
