// SPDX-License-Identifier: MIT
// lreset's start-up, stopped when it is ready for the user: lreset's own run, watched until the
// first paint of the window has put the presence check's line in the message log. That line is
// what the user waits for; everything before it is start-up.
#include <QPlainTextEdit>

#include "CoolMemo.h"
#include "Lreset.h"
#include "Startup.h"
#include "probe_report.h"

int main(int argc, char* argv[]) {
    return runLreset(argc, argv, [](TForm1& form) {
        // Queued, so that the paint handler that wrote the line has finished, key closed and
        // all, when the time is taken.
        QObject::connect(
            form.Cool, &QPlainTextEdit::textChanged, &form,
            [&form] {
                if (form.Cool->lineCount() != 0) {
                    const QString log = form.Cool->toPlainText();
                    reportStartupAndExit(log.section(QLatin1Char('\n'), 0, 0).toStdString());
                }
            },
            Qt::QueuedConnection);
    });
}
