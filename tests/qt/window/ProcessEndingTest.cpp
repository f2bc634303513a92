// SPDX-License-Identifier: MIT
// The real lreset program, run as a child process with a stand-in user (the lresetdriver
// plugin) on a hive of its own: every way it ends gives exit code 0 and leaves the hive closed,
// and a start-up failure shows one failure box and no window; without a display it says so in
// one line and ends.
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FileBytes.h"
#include "Hive.h"
#include "SqliteHive.h"

class ProcessEndingTest : public QObject {
    Q_OBJECT

  private slots:
    void endsWithExitCodeZero_data();
    void endsWithExitCodeZero();
    void withoutADisplayEndsWithOneLine_data();
    void withoutADisplayEndsWithOneLine();
    void everyEndingClosesTheHive_data();
    void everyEndingClosesTheHive();
};

namespace {

// Waits for lreset to end by itself, with exit code 0; a test failure otherwise (see
// QTest::currentTestFailed), and a program that does not end is killed.
void awaitExitCodeZero(QProcess& lreset) {
    if (!lreset.waitForFinished(30000)) {
        lreset.kill();
        lreset.waitForFinished();
        QFAIL("lreset did not end");
    }
    QCOMPARE(lreset.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lreset.exitCode(), 0);
}

}  // namespace

void ProcessEndingTest::endsWithExitCodeZero_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withoutImagePlugins");
    QTest::addColumn<QString>("expected");  // the driver's report, one line per entry

    const QString opened = QStringLiteral("shown Reinit Lyrano\nlog Database found");
    QTest::newRow("close box") << "close" << QStringList{} << false << opened;
    QTest::newRow("EXIT button") << "exit" << QStringList{} << false << opened;
    QTest::newRow("arguments are ignored")
        << "close" << QStringList{"--reset", "-x", "settings.reg"} << false << opened;
    QTest::newRow("Qt's own options are ignored too")
        << "close" << QStringList{"-qwindowtitle", "Hello", "-reverse", "-style", "windows"}
        << false << opened;
    QTest::newRow("start-up failure")
        << "close" << QStringList{} << true
        << "box lreset|Cannot read the picture :/logo.gif: Unsupported image format.|3|1";
}

void ProcessEndingTest::endsWithExitCodeZero() {
    QFETCH(QString, action);
    QFETCH(QStringList, arguments);
    QFETCH(bool, withoutImagePlugins);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LRESET_DRIVER_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("lresetdriver:") + action);

    QString program = QStringLiteral(LRESET_BINARY);
    if (withoutImagePlugins) {
        // A copy of the program whose qt.conf sends Qt to an empty plugin folder: the GIF and
        // JPEG readers are missing, while the platform plugin is still found.
        const QString copy = folder.filePath(QStringLiteral("lreset"));
        QVERIFY(QFile::copy(program, copy));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("no-plugins")));
        QFile conf(folder.filePath(QStringLiteral("qt.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Text));
        conf.write("[Paths]\nPlugins = " + QFile::encodeName(folder.filePath("no-plugins")) + "\n");
        conf.close();
        env.insert(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
                   QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        program = copy;
    }

    QProcess lreset;
    lreset.setProcessEnvironment(env);
    lreset.setProcessChannelMode(QProcess::SeparateChannels);
    lreset.start(program, arguments);
    QVERIFY2(lreset.waitForStarted(), qPrintable(lreset.errorString()));
    if (!lreset.waitForFinished(30000)) {
        lreset.kill();
        lreset.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("lreset did not end; it reported:\n") +
                         QString::fromLocal8Bit(lreset.readAllStandardOutput())));
    }
    const QString report = QString::fromLocal8Bit(lreset.readAllStandardOutput()).trimmed();
    QVERIFY2(lreset.exitStatus() == QProcess::NormalExit,
             qPrintable(QString::fromLocal8Bit(lreset.readAllStandardError())));
    QCOMPARE(lreset.exitCode(), 0);
    QCOMPARE(report, expected);
}

void ProcessEndingTest::withoutADisplayEndsWithOneLine_data() {
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; empty: unset
    QTest::addColumn<QString>("display");   // DISPLAY; empty: unset
    QTest::addColumn<bool>("compositor");   // something listens on the Wayland socket
    QTest::addColumn<QString>("expected");  // standard error; %R is the runtime folder

    const QString start = QStringLiteral("lreset: cannot show its window: ");
    const QString noX = QStringLiteral("DISPLAY is not set");
    const QString noWayland = QStringLiteral("no Wayland compositor answers at %R/wayland-0");
    QTest::newRow("nothing set") << QString() << QString() << false
                                 << start + noX + QStringLiteral("; ") + noWayland;
    QTest::newRow("X asked for, DISPLAY unset")
        << QStringLiteral("xcb") << QString() << false << start + noX;
    QTest::newRow("Wayland asked for, no compositor")
        << QStringLiteral("wayland") << QString() << false << start + noWayland;
    QTest::newRow("Wayland asked for, DISPLAY set, no compositor")
        << QStringLiteral("wayland") << QStringLiteral(":4093") << false << start + noWayland;
    QTest::newRow("DISPLAY names no server")
        << QString() << QStringLiteral(":4093") << false
        << start + QStringLiteral("the display :4093 cannot be opened; ") + noWayland;
    QTest::newRow("Wayland asked for, a compositor, no Qt plugin")
        << QStringLiteral("wayland") << QString() << true
        << start + QStringLiteral(
                       "Qt's Wayland platform plugin is not installed (the package qt6-wayland)");
}

void ProcessEndingTest::withoutADisplayEndsWithOneLine() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, compositor);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                             "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"}) {
        env.remove(QString::fromLatin1(name));
    }
    if (!platform.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    // A runtime folder of the test's own: empty, or with a socket that takes connections where
    // a compositor's would be.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    int listener = -1;
    const auto stopListening = qScopeGuard([&] {
        if (listener >= 0) {
            ::close(listener);
        }
    });
    if (compositor) {
        const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms"));
        if (!plugins.entryList({QStringLiteral("libqwayland-*")}).isEmpty()) {
            QSKIP("Qt's Wayland plugin is installed here: Qt itself would take the socket");
        }
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("wayland-0")));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(static_cast<std::size_t>(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        QVERIFY(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
                0);
        QVERIFY(::listen(listener, 4) == 0);
    }

    QProcess lreset;
    lreset.setProcessEnvironment(env);
    lreset.start(QStringLiteral(LRESET_BINARY), QStringList{});
    QVERIFY2(lreset.waitForStarted(), qPrintable(lreset.errorString()));
    awaitExitCodeZero(lreset);
    if (QTest::currentTestFailed()) {
        return;
    }
    expected.replace(QStringLiteral("%R"), folder.path());
    QCOMPARE(QString::fromLocal8Bit(lreset.readAllStandardError()), expected + QLatin1Char('\n'));
    QCOMPARE(lreset.readAllStandardOutput(), QByteArray());
}

void ProcessEndingTest::everyEndingClosesTheHive_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("signal");  // sent once the window shows its log; 0: none

    QTest::newRow("close box") << "close" << 0;
    QTest::newRow("EXIT button") << "exit" << 0;
    QTest::newRow("REINIT, then EXIT") << "reinit-exit" << 0;
    QTest::newRow("SIGTERM (a logout)") << "stay" << int{SIGTERM};
    QTest::newRow("SIGINT (Ctrl+C)") << "stay" << int{SIGINT};
    QTest::newRow("SIGHUP (its terminal closed)") << "stay" << int{SIGHUP};
}

// However lreset ends, its hive's log is folded in and removed: a user who then deletes the
// hive to start afresh gets a new, empty one, not one that a log left behind fills again.
void ProcessEndingTest::everyEndingClosesTheHive() {
    QFETCH(QString, action);
    QFETCH(int, signal);
    namespace fs = std::filesystem;

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("réglages 日本"));
    const fs::path hive = fs::path(config.toStdString()) / "lyrano" / "hkcu.sqlite";
    {
        lreset::SqliteHive seed(hive);
        lreset::HiveKey key = 0;
        QCOMPARE(seed.createKey(lreset::kHkeyCurrentUser, "Software\\Lyrano\\Lyro\\Ancien été",
                                lreset::kKeyAllAccess, &key, nullptr),
                 lreset::RegStatus::kSuccess);
        seed.closeKey(key);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LRESET_DRIVER_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("lresetdriver:") + action);
    QProcess lreset;
    lreset.setProcessEnvironment(env);
    lreset.start(QStringLiteral(LRESET_BINARY), QStringList{});
    QVERIFY2(lreset.waitForStarted(), qPrintable(lreset.errorString()));
    std::string restored;
    if (signal != 0) {
        QByteArray report;
        while (!report.contains("log Database found") && lreset.waitForReadyRead(30000)) {
            report += lreset.readAllStandardOutput();
        }
        QVERIFY2(report.contains("log Database found"), report.constData());
        // The waiting window holds nothing open: a backup the user moves in meanwhile is
        // what the next run finds, byte for byte.
        for (const char* companion : {"-wal", "-shm"}) {
            QVERIFY(!fs::exists(hive.string() + companion));
        }
        {
            lreset::SqliteHive backup(hive.string() + ".sauvegarde");
            lreset::HiveKey key = 0;
            QCOMPARE(
                backup.createKey(lreset::kHkeyCurrentUser, "Software\\Lyrano\\Lyro\\Ancien été",
                                 lreset::kKeyAllAccess, &key, nullptr),
                lreset::RegStatus::kSuccess);
            backup.closeKey(key);
        }
        restored = lreset::testing::fileBytes(hive.string() + ".sauvegarde");
        fs::rename(hive.string() + ".sauvegarde", hive);
        QCOMPARE(::kill(static_cast<pid_t>(lreset.processId()), signal), 0);
    }
    awaitExitCodeZero(lreset);
    if (QTest::currentTestFailed()) {
        return;
    }
    for (const char* companion : {"-wal", "-shm"}) {
        QVERIFY2(!fs::exists(hive.string() + companion),
                 qPrintable(QStringLiteral("the hive's %1 outlived lreset").arg(companion)));
    }

    if (!restored.empty()) {
        QVERIFY(lreset::testing::fileBytes(hive) == restored);
    }
    lreset::HiveKey key = 0;
    {
        // What the run did is in the file itself: the reset's removal of the old key too.
        lreset::SqliteHive after(hive);
        QCOMPARE(after.openKey(lreset::kHkeyCurrentUser, "Software\\Lyrano\\Lyro\\Ancien été",
                               lreset::kKeyRead, &key),
                 action == QLatin1String("reinit-exit") ? lreset::RegStatus::kNotFound
                                                        : lreset::RegStatus::kSuccess);
    }
    fs::remove(hive);
    lreset::SqliteHive fresh(hive);
    QCOMPARE(fresh.openKey(lreset::kHkeyCurrentUser, "Software\\Lyrano", lreset::kKeyRead, &key),
             lreset::RegStatus::kNotFound);
}

QTEST_GUILESS_MAIN(ProcessEndingTest)
#include "ProcessEndingTest.moc"
