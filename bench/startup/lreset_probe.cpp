// lreset's start-up, stopped when it is ready for the user: the same steps as lreset's main
// (the user's hive, the application and its title, the main window, the event loop), watched
// until the first paint of the window has put the presence check's line in the message log.
// That line is what the user waits for; everything before it is start-up.
#include <QPlainTextEdit>

#include "CoolMemo.h"
#include "Exception.h"
#include "FontWarmUp.h"
#include "Lreset.h"
#include "TApplication.h"
#include "UserHive.h"
#include "probe_report.h"

int main(int argc, char* argv[]) {
    lreset::FontWarmUp fonts;
    const std::unique_ptr<lreset::Hive> hive = lreset::openUserHive();
    TApplication Application(argc, argv);
    fonts.wait();
    try {
        TApplication::setTitle(QStringLiteral("lreset"));
        Application.CreateForm(Form1, *hive);
        // Queued, so that the paint handler that wrote the line has finished, key closed and
        // all, when the time is taken.
        QObject::connect(
            Form1->Cool, &QPlainTextEdit::textChanged, Form1,
            [] {
                if (Form1->Cool->lineCount() != 0) {
                    const QString log = Form1->Cool->toPlainText();
                    reportStartupAndExit(log.section(QLatin1Char('\n'), 0, 0).toStdString());
                }
            },
            Qt::QueuedConnection);
        Application.Run();
    } catch (const lreset::Exception& failure) {
        TApplication::ShowException(failure);
    }
    return 0;
}
