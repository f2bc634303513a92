// SPDX-License-Identifier: MIT
// Saving and reading forms that hold gauges: a form written as Qt Designer writes it, compiled
// by uic, reads back every state it was saved with; and the Designer plugin loads and offers
// the gauge in the group "Supplément".
#include "GaugeTestSupport.h"

#include "ui_GaugeForm.h"

#include <QPluginLoader>
#include <QtTest>
#ifdef LRESET_GAUGE_PLUGIN
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

using lreset::TControlleur;
using namespace gauge_test;

namespace {

// The seven properties compared for each saved gauge. The defaults are what the "creation" row
// expects, so every other row names only what differs from them. Designated initialisers must
// follow this declaration order, which is why the "colours" row lists colorPen before position.
struct GaugeState {
    TColor colorLeft = 0;
    TColor colorRight = 0;
    TColor colorPen = 0;
    int min = 0;
    int max = 100;
    int position = 50;
    int borderWidth = 1;
};

}  // namespace

// Lets GaugeState serve as a QTest data column; the macro specialises a template at global scope,
// so it cannot go inside the anonymous namespace.
Q_DECLARE_METATYPE(GaugeState)

class ControlleurFormTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this once, before the first test function.
    void initTestCase() { useTestPalette(); }

    // Each gauge of GaugeForm.ui was saved in the state of its row.
    void formReadsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<GaugeState>("state");
        // The row tag is what a failure report shows; the name column is the gauge's object name
        // in GaugeForm.ui.
        QTest::newRow("creation") << "creation" << GaugeState{};
        QTest::newRow("Position 0") << "positionZero" << GaugeState{.position = 0};
        QTest::newRow("Min -10 Max 0") << "maxZero" << GaugeState{.min = -10, .max = 0};
        QTest::newRow("BorderWidth 0") << "borderZero" << GaugeState{.borderWidth = 0};
        QTest::newRow("Min 150 Max 200")
            << "min150" << GaugeState{.min = 150, .max = 200, .position = 175};
        // Position 0 lies above this one-wide span at the bottom of int, yet it reads back as 0:
        // the saved position is kept as saved, not pulled into the span.
        QTest::newRow("narrowest span at the bottom")
            << "narrowSpan" << GaugeState{.min = INT_MIN, .max = INT_MIN + 1, .position = 0};
        // A border width of -3 is expected back unchanged, so negative widths are stored as they
        // were written.
        QTest::newRow("colours") << "colours"
                                 << GaugeState{.colorLeft = kRed,
                                               .colorRight = kBlue,
                                               .colorPen = clBtnShadow,
                                               .position = 100,
                                               .borderWidth = -3};
    }
    void formReadsBack() {
        QFETCH(QString, name);
        QFETCH(GaugeState, state);
        QWidget form;
        Ui::GaugeForm ui;
        ui.setupUi(&form);
        // findChild matches on object name, so a row whose name is missing from the form fails
        // here rather than crashing on the comparisons below.
        const auto* gauge = form.findChild<TControlleur*>(name);
        QVERIFY(gauge != nullptr);
        QCOMPARE(gauge->ColorLeft(), state.colorLeft);
        QCOMPARE(gauge->ColorRight(), state.colorRight);
        QCOMPARE(gauge->ColorPen(), state.colorPen);
        QCOMPARE(gauge->Min(), state.min);
        QCOMPARE(gauge->Max(), state.max);
        QCOMPARE(gauge->Position(), state.position);
        QCOMPARE(gauge->BorderWidth(), state.borderWidth);
    }

    // A reader may apply Min, Max and Range in any order and still reach the saved span.
    void spanReadInAnyOrder_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("above the creation span") << 150 << 200;
        QTest::newRow("below the creation span") << -10 << 0;
        QTest::newRow("widest") << INT_MIN << INT_MAX;
    }
    void spanReadInAnyOrder() {
        QFETCH(int, min);
        QFETCH(int, max);
        // Range carries both ends at once, as QPoint(min, max).
        const std::array<std::pair<const char*, QVariant>, 3> properties = {{
            {"Min", min},
            {"Max", max},
            {"Range", QPoint(min, max)},
        }};
        // Starting from the sorted order {0, 1, 2}, next_permutation visits all six orders and
        // then returns false. Each order gets a fresh gauge, so no order starts from a span an
        // earlier one left behind.
        std::array<int, 3> order = {0, 1, 2};
        do {
            QWidget form;
            TControlleur gauge(&form);
            for (const int index : order) {
                // setProperty returns true only when a declared property takes the value. For the
                // first row, Min 150 set before Max 200 passes through a moment where min lies
                // above the creation max of 100.
                QVERIFY(gauge.setProperty(properties[index].first, properties[index].second));
            }
            // Whichever order was used, the final span must be exactly the one given.
            QCOMPARE(gauge.Range(), QPoint(min, max));
        } while (std::next_permutation(order.begin(), order.end()));
    }

    void designerPlugin() {
#ifndef LRESET_GAUGE_PLUGIN
        // Without the build's macro there is no plugin path to load, so the test is skipped rather
        // than failed.
        QSKIP("Qt Designer's plugin interface is not installed; the plugin was not built");
#else
        // LRESET_GAUGE_PLUGIN expands to the built plugin's file path.
        QPluginLoader loader(QStringLiteral(LRESET_GAUGE_PLUGIN));
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        // qobject_cast gives null when the loaded instance does not implement Designer's custom
        // widget interface.
        auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
        QVERIFY(plugin != nullptr);
        QCOMPARE(plugin->group(), QStringLiteral("Supplément"));
        QCOMPARE(plugin->name(), QStringLiteral("lreset::TControlleur"));
        QCOMPARE(plugin->includeFile(), QStringLiteral("Controlleur.h"));
        QVERIFY(!plugin->isContainer());
        // domXml is what Designer puts in a new form, so it must name the class and the Range
        // property that forms are saved with.
        QVERIFY(plugin->domXml().contains(QStringLiteral("class=\"lreset::TControlleur\"")));
        QVERIFY(plugin->domXml().contains(QStringLiteral("name=\"Range\"")));

        QWidget form;
        // The widget Designer creates must be a real TControlleur under the given parent, with the
        // creation Max of 100.
        QWidget* gauge = plugin->createWidget(&form);
        QVERIFY(gauge != nullptr);
        QCOMPARE(gauge->metaObject()->className(), "lreset::TControlleur");
        QCOMPARE(gauge->parentWidget(), &form);
        QCOMPARE(gauge->property("Max").toInt(), 100);
#endif
    }
};

// The Q_OBJECT class is declared in this .cpp, so moc output is included here for its meta-object
// code.
QTEST_MAIN(ControlleurFormTest)
#include "ControlleurFormTest.moc"
