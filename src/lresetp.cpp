// lreset's start-up: the application, its title, the main window on the current user's hive,
// and the event loop. A failure while starting is shown once; however the program ends, its
// exit code is 0.
#include "Exception.h"
#include "FontWarmUp.h"
#include "Lreset.h"
#include "TApplication.h"
#include "UserHive.h"

int main(int argc, char* argv[]) {
    lreset::FontWarmUp fonts;
    const std::unique_ptr<lreset::Hive> hive = lreset::openUserHive();
    TApplication Application(argc, argv);
    fonts.wait();
    try {
        TApplication::setTitle(QStringLiteral("lreset"));
        Application.CreateForm(Form1, *hive);
        Application.Run();
    } catch (const lreset::Exception& failure) {
        TApplication::ShowException(failure);
    }
    return 0;
}
