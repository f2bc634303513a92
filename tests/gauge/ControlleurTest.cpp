// SPDX-License-Identifier: MIT
// The gauge's state rules: creation values, refusals, the redraw on every assignment, the
// failures of a control without a parent, and registration with a design environment.
#include "GaugeTestSupport.h"

#include "Exception.h"
#include "FormColor.h"
#include "RegisterComponents.h"

#include <QtTest>

#include <functional>

using lreset::TControlleur;
using namespace gauge_test;

namespace {

// Counts the paints that reach the control, whichever way they come.
class CountingGauge : public TControlleur {
  public:
    using TControlleur::TControlleur;
    int paints = 0;

  protected:
    void Paint() override {
        ++paints;
        TControlleur::Paint();
    }
};

using Setter = std::function<void(TControlleur&)>;

}  // namespace

Q_DECLARE_METATYPE(Setter)

class ControlleurTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { useTestPalette(); }

    // A gauge created on a parent starts at 40 by 20 with Min 0, Max 100 and Position 50, so the
    // later tests can count on these values when they judge a refusal.
    void creation() {
        QWidget parent;
        TControlleur gauge(&parent);
        QCOMPARE(gauge.size(), QSize(40, 20));
        QCOMPARE(gauge.Min(), 0);
        QCOMPARE(gauge.Max(), 100);
        QCOMPARE(gauge.Position(), 50);
        QCOMPARE(gauge.BorderWidth(), 1);
        QCOMPARE(gauge.ColorLeft(), clBlack);
        QCOMPARE(gauge.ColorRight(), clBlack);
        QCOMPARE(gauge.ColorPen(), clBlack);
        QVERIFY(gauge.testAttribute(Qt::WA_OpaquePaintEvent));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The id is read only after the parent window is exposed, so zero means the gauge got no
        // native window of its own even though one exists to paint in.
        QCOMPARE(gauge.internalWinId(), WId{0});  // paints in its parent's window
    }

    // The own properties in form order; each writes through the control's setter.
    void properties() {
        QWidget parent;
        TControlleur gauge(&parent);
        const QMetaObject& meta = TControlleur::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset skips the properties inherited from QWidget, so the list
        // holds only the gauge's own, in the order it declares them; each must be stored or a form
        // would never write it.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            QVERIFY(meta.property(i).isStored());
            names << QString::fromLatin1(meta.property(i).name());
        }
        QCOMPARE(names, (QStringList{"ColorLeft", "ColorRight", "ColorPen", "ColorLeftSystem",
                                     "ColorRightSystem", "ColorPenSystem", "Min", "Max", "Position",
                                     "BorderWidth", "Range"}));
        // Designer gives a property its colour picker by its type, and lists an enum by names.
        QCOMPARE(meta.property(meta.indexOfProperty("ColorLeft")).metaType(),
                 QMetaType::fromType<QColor>());
        const QMetaProperty system = meta.property(meta.indexOfProperty("ColorPenSystem"));
        QVERIFY(system.isEnumType());
        QCOMPARE(system.enumerator().valueToKey(16), "SysBtnShadow");
        // Min of 100 equals the default Max, so the value is refused, yet setProperty still
        // reports true because the write reached the setter.
        QVERIFY(gauge.setProperty("Min", 100));
        QCOMPARE(gauge.Min(), 0);
        QVERIFY(gauge.setProperty("Range", QPoint(150, 200)));
        QCOMPARE(gauge.Range(), QPoint(150, 200));
        // A pair whose two coordinates are equal is refused, so the pair set just before stays.
        QVERIFY(gauge.setProperty("Range", QPoint(7, 7)));
        QCOMPARE(gauge.Range(), QPoint(150, 200));
    }

    // A form stores each stored property in turn and a reader writes them back in that order:
    // every colour a gauge can hold comes back as it was, system colours included.
    void coloursComeBackThroughAForm_data() {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<TColor>("readBack");
        QTest::newRow("black") << clBlack << clBlack;
        QTest::newRow("RGB") << TColor{0xABCDEFu} << TColor{0xABCDEFu};
        QTest::newRow("clBtnShadow") << clBtnShadow << clBtnShadow;
        QTest::newRow("clInfoBk") << clInfoBk << clInfoBk;
        // The system flag with index 0 must survive on its own, not be read as black.
        QTest::newRow("index 0") << kSystemColorFlag << kSystemColorFlag;
        // No system colour has index 25: the form keeps the colour it is drawn in.
        QTest::newRow("unnamed system index")
            << (kSystemColorFlag | 25u) << lreset::colorOfForm(toQColor(kSystemColorFlag | 25u));
    }
    void coloursComeBackThroughAForm() {
        QFETCH(TColor, color);
        QFETCH(TColor, readBack);
        QWidget parent;
        TControlleur saved(&parent);
        TControlleur read(&parent);
        saved.SetClColor(color);
        saved.SetCrColor(clWhite);
        saved.SetPnColor(color);
        read.SetPnColor(clBtnFace);  // a system colour before must not linger
        const QMetaObject& meta = TControlleur::staticMetaObject;
        // Every own property is read from one gauge and written to the other in declared order, as
        // a form reader would; the System properties come after the plain colours, so their writes
        // land last.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            QVERIFY(meta.property(i).write(&read, meta.property(i).read(&saved)));
        }
        QCOMPARE(read.ColorLeft(), readBack);
        QCOMPARE(read.ColorRight(), clWhite);
        QCOMPARE(read.ColorPen(), readBack);
    }

    // Choosing no system colour in Designer keeps the colour that was shown.
    void noSystemColorKeepsTheShownColour() {
        QWidget parent;
        TControlleur gauge(&parent);
        gauge.SetClColor(clBtnShadow);
        // This is the colour the ColorLeft property reports for clBtnShadow, taken from the Dark
        // role of the test palette.
        const QColor shown = gauge.property("ColorLeft").value<QColor>();
        QVERIFY(gauge.setProperty("ColorLeftSystem", TControlleur::NoSystemColor));
        QCOMPARE(gauge.ColorLeft(), lreset::colorOfForm(shown));
        QVERIFY(gauge.setProperty("ColorLeft", QColor(1, 2, 3, 100)));  // alpha has no place
        // Red sits in the low byte of a TColor, so QColor(1, 2, 3) becomes 0x030201 and the alpha
        // of 100 is dropped.
        QCOMPARE(gauge.ColorLeft(), TColor{0x030201u});
    }

    void bounds_data() {
        QTest::addColumn<Setter>("assign");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Min and Max must stay strictly apart; a refused row leaves both at their creation values
        // 0 and 100.
        QTest::newRow("Min below Max") << Setter([](auto& g) { g.setMin(99); }) << 99 << 100;
        QTest::newRow("Min at Max refused") << Setter([](auto& g) { g.setMin(100); }) << 0 << 100;
        QTest::newRow("Min above Max refused")
            << Setter([](auto& g) { g.setMin(150); }) << 0 << 100;
        QTest::newRow("negative Min") << Setter([](auto& g) { g.setMin(-10); }) << -10 << 100;
        QTest::newRow("Max above Min") << Setter([](auto& g) { g.setMax(1); }) << 0 << 1;
        QTest::newRow("Max at Min refused") << Setter([](auto& g) { g.setMax(0); }) << 0 << 100;
        QTest::newRow("Max below Min refused") << Setter([](auto& g) { g.setMax(-5); }) << 0 << 100;
        // The order matters: setMin(150) alone would be refused against the default Max 100, so
        // Max is raised to 200 first.
        QTest::newRow("Max then Min") << Setter([](auto& g) {
            g.setMax(200);
            g.setMin(150);
        }) << 150 << 200;
    }
    void bounds() {
        QFETCH(Setter, assign);
        QFETCH(int, min);
        QFETCH(int, max);
        QWidget parent;
        TControlleur gauge(&parent);
        assign(gauge);
        QCOMPARE(gauge.Min(), min);
        QCOMPARE(gauge.Max(), max);
    }

    // Every assignment redraws, also of the value already held and also when refused.
    // setMax, setValue and setWidth draw even a hidden control; the others only a shown one.
    void redraw_data() {
        QTest::addColumn<Setter>("assign");
        QTest::addColumn<bool>("drawsHidden");
        QTest::newRow("setMin same") << Setter([](auto& g) { g.setMin(0); }) << false;
        QTest::newRow("setMin refused") << Setter([](auto& g) { g.setMin(100); }) << false;
        QTest::newRow("SetClColor same") << Setter([](auto& g) { g.SetClColor(0); }) << false;
        QTest::newRow("SetCrColor") << Setter([](auto& g) { g.SetCrColor(kRed); }) << false;
        QTest::newRow("SetPnColor") << Setter([](auto& g) { g.SetPnColor(kRed); }) << false;
        QTest::newRow("setMax same") << Setter([](auto& g) { g.setMax(100); }) << true;
        QTest::newRow("setMax refused") << Setter([](auto& g) { g.setMax(0); }) << true;
        QTest::newRow("setValue same") << Setter([](auto& g) { g.setValue(50); }) << true;
        QTest::newRow("setWidth same") << Setter([](auto& g) { g.setWidth(1); }) << true;
    }
    void redraw() {
        QFETCH(Setter, assign);
        QFETCH(bool, drawsHidden);
        QWidget parent;
        // The parent is large enough to hold the gauge's default 40 by 20, so the gauge has a
        // visible area to paint.
        parent.resize(80, 40);
        CountingGauge gauge(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The paints caused by showing are flushed here, so the reset count below starts from a
        // settled window.
        QCoreApplication::processEvents();

        gauge.paints = 0;
        assign(gauge);
        // Exactly one paint, even for a row that assigns the value already held or one that is
        // refused.
        QCOMPARE(gauge.paints, 1);

        gauge.hide();
        // The hide is processed before the count is reset, so no paint still queued from the shown
        // state is counted.
        QCoreApplication::processEvents();
        gauge.paints = 0;
        assign(gauge);
        // A hidden gauge paints only for setMax, setValue and setWidth; the rows mark these with
        // drawsHidden.
        QCOMPARE(gauge.paints, drawsHidden ? 1 : 0);
    }

    // Without a parent the value is stored, then the drawing fails; the other setters only
    // skip their refresh.
    void withoutParent_data() {
        QTest::addColumn<Setter>("assign");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<Setter>("check");
        QTest::newRow("setMax") << Setter([](auto& g) { g.setMax(300); }) << true
                                << Setter([](auto& g) { QCOMPARE(g.Max(), 300); });
        QTest::newRow("setValue") << Setter([](auto& g) { g.setValue(-7); }) << true
                                  << Setter([](auto& g) { QCOMPARE(g.Position(), -7); });
        QTest::newRow("setWidth") << Setter([](auto& g) { g.setWidth(5); }) << true
                                  << Setter([](auto& g) { QCOMPARE(g.BorderWidth(), 5); });
        QTest::newRow("setMin") << Setter([](auto& g) { g.setMin(20); }) << false
                                << Setter([](auto& g) { QCOMPARE(g.Min(), 20); });
        QTest::newRow("SetClColor") << Setter([](auto& g) { g.SetClColor(kRed); }) << false
                                    << Setter([](auto& g) { QCOMPARE(g.ColorLeft(), kRed); });
        QTest::newRow("SetCrColor") << Setter([](auto& g) { g.SetCrColor(kRed); }) << false
                                    << Setter([](auto& g) { QCOMPARE(g.ColorRight(), kRed); });
        QTest::newRow("SetPnColor") << Setter([](auto& g) { g.SetPnColor(kRed); }) << false
                                    << Setter([](auto& g) { QCOMPARE(g.ColorPen(), kRed); });
    }
    void withoutParent() {
        QFETCH(Setter, assign);
        QFETCH(bool, fails);
        QFETCH(Setter, check);
        TControlleur gauge;
        // The name is set so the message of the exception can be compared word for word.
        gauge.setObjectName(QStringLiteral("Jauge1"));
        try {
            assign(gauge);
            // Reached only when the assignment did not throw, so a row marked to fail that goes
            // through fails the test here.
            QVERIFY(!fails);
        } catch (const lreset::EInvalidOperation& e) {
            QVERIFY(fails);
            QCOMPARE(QString::fromStdString(e.Message()),
                     QStringLiteral("Le contrôle 'Jauge1' n'a pas de fenêtre parente"));
        }
        // The check runs after either branch, proving the value was stored before the drawing
        // failed.
        check(gauge);
    }

    void registerWithoutHook() {
        // An empty hook is installed and the earlier one kept, so Register has nowhere to send its
        // classes and must throw.
        const auto earlier = lreset::setRegisterComponentsHook({});
        try {
            lreset::Register();
            QFAIL("Register went through without a hook");
        } catch (const lreset::EComponentError& e) {
            QCOMPARE(QString::fromStdString(e.Message()),
                     QStringLiteral("Enregistrement de composant incorrect"));
        }
        lreset::setRegisterComponentsHook(earlier);
    }

    void registerThroughHook() {
        QString page;
        std::vector<const QMetaObject*> classes;
        const auto earlier = lreset::setRegisterComponentsHook(
            [&](const QString& p, const std::vector<const QMetaObject*>& c) {
                page = p;
                classes = c;
            });
        lreset::Register();
        // The earlier hook is restored before any comparison, because a failing QCOMPARE returns
        // at once and would otherwise leave this hook installed.
        lreset::setRegisterComponentsHook(earlier);
        QCOMPARE(page, QStringLiteral("Supplément"));
        // Exactly one class is registered, and it is the gauge itself.
        QCOMPARE(classes, std::vector<const QMetaObject*>{&TControlleur::staticMetaObject});
    }
};

// QTEST_MAIN builds the application object and runs each private slot in declared order, feeding
// each test the rows of its _data function one by one.
QTEST_MAIN(ControlleurTest)
#include "ControlleurTest.moc"
