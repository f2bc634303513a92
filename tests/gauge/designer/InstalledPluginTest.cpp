// SPDX-License-Identifier: MIT
// The installed Designer plugin, found as Qt Designer finds plugins: every library in the
// designer folder of Qt's own plugin folder and of each folder on QT_PLUGIN_PATH (which the
// test points at a staging root), loaded with QPluginLoader, asked for its widget collection
// or its single widget. The gauge must be offered from the staging root, in "Supplément".
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace {

struct Offered {
    QString file;
    QDesignerCustomWidgetInterface* widget;
};

// The folders Designer reads plugins from, in its order.
QStringList designerPluginFolders() {
    QStringList roots{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    roots += QCoreApplication::libraryPaths();
    QStringList folders;
    for (const QString& root : roots) {
        const QString folder = QDir(root).absoluteFilePath(QStringLiteral("designer"));
        if (!folders.contains(folder)) {
            folders << folder;
        }
    }
    return folders;
}

// Every widget that the plugins in those folders offer. The loaders stay loaded with the test.
QList<Offered> offeredWidgets() {
    static const QStringList kDesignerIids{
        QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface"),
        QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface")};
    QList<Offered> offered;
    for (const QString& folder : designerPluginFolders()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QString file = dir.absoluteFilePath(name);
            if (!QLibrary::isLibrary(file)) {
                continue;
            }
            auto* loader = new QPluginLoader(file, qApp);
            if (!kDesignerIids.contains(
                    loader->metaData().value(QStringLiteral("IID")).toString())) {
                continue;
            }
            QObject* instance = loader->instance();
            if (auto* collection =
                    qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance)) {
                for (QDesignerCustomWidgetInterface* widget : collection->customWidgets()) {
                    offered.append({file, widget});
                }
            } else if (auto* widget = qobject_cast<QDesignerCustomWidgetInterface*>(instance)) {
                offered.append({file, widget});
            }
        }
    }
    return offered;
}

}  // namespace

class InstalledPluginTest : public QObject {
    Q_OBJECT

  private slots:
    void offersTheGaugeFromTheStagingRoot() {
        const QString stage = QDir(QStringLiteral(LRESET_STAGE)).canonicalPath();
        QVERIFY2(!stage.isEmpty(), "nothing was installed into the staging root");

        // A copy installed on the machine itself may be offered as well; the staged one counts.
        QList<Offered> gauges;
        for (const Offered& item : offeredWidgets()) {
            if (item.widget->name() == QLatin1String("lreset::TControlleur") &&
                QFileInfo(item.file).canonicalFilePath().startsWith(stage + QLatin1Char('/'))) {
                gauges.append(item);
            }
        }
        QCOMPARE(gauges.size(), 1);
        const Offered& gauge = gauges.front();
        QCOMPARE(gauge.widget->group(), QStringLiteral("Supplément"));

        QWidget form;
        QWidget* made = gauge.widget->createWidget(&form);
        QVERIFY(made != nullptr);
        QCOMPARE(made->metaObject()->className(), "lreset::TControlleur");
    }
};

QTEST_MAIN(InstalledPluginTest)
#include "InstalledPluginTest.moc"
