// SPDX-License-Identifier: MIT
// A stand-in for the user, loaded into the real lreset program by Qt's generic plugin
// mechanism: QT_QPA_GENERIC_PLUGINS=lresetdriver:<action> with this plugin's folder on
// QT_PLUGIN_PATH. It writes what the program shows to standard output, one line each:
//   "box <caption>|<text>|<icon>|<button count>"  for every message box, which it then answers OK
//   "shown <title>"                               when the main window appears, with the title
//                                                 the window system has, and " (right to left)"
//                                                 after it if the layout runs that way
//   "log <line>"                                  for each log line, once the log has one
// and then does <action> to the main window: "close" (its close box), "exit" (EXIT button),
// "reinit-exit" (REINIT, its warning answered OK, then EXIT once the log says "All done") or
// "stay" (nothing: the test ends the program itself, by a signal).
// The program itself knows nothing of this plugin.
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

void report(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Driver : public QObject {
  public:
    explicit Driver(QString action) : action_(std::move(action)) {
        connect(&timer_, &QTimer::timeout, this, &Driver::poll);
        timer_.start(20);
    }

  private:
    void poll() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box != nullptr && box->isVisible() && box != lastBox_) {
            lastBox_ = box;
            report(QStringLiteral("box %1|%2|%3|%4")
                       .arg(box->windowTitle(), box->text())
                       .arg(static_cast<int>(box->icon()))
                       .arg(box->buttons().size()));
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QWidget* form = mainWindow();
        if (form == nullptr || !form->isVisible()) {
            return;
        }
        if (acted_) {
            if (reinitClicked_ && !exitClicked_ &&
                logLines(form).contains(QLatin1String("All done"))) {
                exitClicked_ = true;
                form->findChild<QAbstractButton*>(QStringLiteral("CoolBtn2"))->click();
            }
            return;
        }
        if (!shown_) {
            shown_ = true;
            // The title the window system was given, and the way the layout runs.
            report(QStringLiteral("shown ") + form->windowHandle()->title() +
                   (QGuiApplication::isRightToLeft() ? QStringLiteral(" (right to left)")
                                                     : QString()));
        }
        const QStringList lines = logLines(form);
        if (lines.isEmpty()) {
            return;
        }
        acted_ = true;
        for (const QString& line : lines) {
            report(QStringLiteral("log ") + line);
        }
        if (action_ == QLatin1String("close")) {
            form->windowHandle()->close();
        } else if (action_ == QLatin1String("exit")) {
            form->findChild<QAbstractButton*>(QStringLiteral("CoolBtn2"))->click();
        } else if (action_ == QLatin1String("reinit-exit")) {
            reinitClicked_ = true;
            // Clicked from the timer, not from inside it: the warning box runs its own loop,
            // in which this poll must go on to answer it.
            QTimer::singleShot(0, form, [form] {
                form->findChild<QAbstractButton*>(QStringLiteral("Reinit"))->click();
            });
        }
    }

    static QStringList logLines(QWidget* form) {
        const auto* log = form->findChild<QPlainTextEdit*>(QStringLiteral("Cool"));
        return log == nullptr ? QStringList()
                              : log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QWidget* mainWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Form1")) {
                return widget;
            }
        }
        return nullptr;
    }

    QString action_;
    QTimer timer_;
    QPointer<QMessageBox> lastBox_;
    bool shown_ = false;
    bool acted_ = false;
    bool reinitClicked_ = false;
    bool exitClicked_ = false;
};

}  // namespace

class LresetDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "lresetdriver.json")

  public:
    QObject* create(const QString& /*key*/, const QString& parameters) override {
        return new Driver(parameters);
    }
};

#include "LresetDriver.moc"
