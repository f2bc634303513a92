// SPDX-License-Identifier: MIT
#include "Startup.h"

#include "Exception.h"
#include "Lreset.h"
#include "TApplication.h"
#include "UserHive.h"

int runLreset(HINSTANCE instance, const std::function<void(TForm1&)>& windowBuilt) {
    try {
        // The hive outlives the application object, which destroys the window on it.
        const std::unique_ptr<lreset::Hive> hive = lreset::openUserHive();
        TApplication application(instance);
        try {
            application.Initialize();
            application.setTitle(L"lreset");
            application.CreateForm(Form1, *hive);
            if (windowBuilt) {
                windowBuilt(*Form1);
            }
            application.Run();
        } catch (const lreset::Exception& failure) {
            TApplication::ShowException(failure);
        }
    } catch (const lreset::Exception& failure) {
        // Not even the application window could be made.
        TApplication::ShowException(failure);
    }
    return 0;
}
