// SPDX-License-Identifier: MIT
#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace lreset {

// FcInit keeps what it loads for the whole process; Qt's own FcInit then returns at once.
FontWarmUp::FontWarmUp() : loader_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (loader_.joinable()) {
        loader_.join();
    }
}

}  // namespace lreset
