// SPDX-License-Identifier: MIT
#include "Startup.h"

#include <cstdio>
#include <string>

#include "DisplayCheck.h"
#include "Exception.h"
#include "FontWarmUp.h"
#include "Lreset.h"
#include "StopSignals.h"
#include "TApplication.h"
#include "UserHive.h"

int runLreset(int argc, char* argv[], const std::function<void(TForm1&)>& windowBuilt) {
    // Without a display Qt would abort; there is nothing to show, so say why and end.
    if (const std::string why = lreset::whyNoDisplay(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 0;
    }
    // From here on a stop signal closes the hive on its way out, instead of ending the process
    // with the hive's log left behind.
    lreset::catchStopSignals();
    lreset::FontWarmUp fonts;
    const std::unique_ptr<lreset::Hive> hive = lreset::openUserHive();
    TApplication Application(argc, argv);
    fonts.wait();
    try {
        TApplication::setTitle(QStringLiteral("lreset"));
        Application.CreateForm(Form1, *hive);
        if (windowBuilt) {
            windowBuilt(*Form1);
        }
        Application.Run();
    } catch (const lreset::Exception& failure) {
        TApplication::ShowException(failure);
    }
    return 0;
}
