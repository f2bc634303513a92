// SPDX-License-Identifier: MIT
// The C entry of the gauge, for programs that use the window class and not the C++ class.
#include "ControlleurClass.h"

#include "Controlleur.h"
#include "Exception.h"

extern "C" BOOL LresetGaugeRegister(void) {
    try {
        lreset::Register();
        return TRUE;
    } catch (const lreset::Exception&) {
        return FALSE;
    }
}
