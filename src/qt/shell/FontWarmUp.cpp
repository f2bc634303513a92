// SPDX-License-Identifier: MIT
#include "FontWarmUp.h"

#if defined(LRESET_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace lreset {

FontWarmUp::FontWarmUp() {
#if defined(LRESET_HAVE_FONTCONFIG)
    // FcInit keeps what it loads for the whole process; Qt's own FcInit then returns at once.
    loader_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (loader_.joinable()) {
        loader_.join();
    }
}

}  // namespace lreset
