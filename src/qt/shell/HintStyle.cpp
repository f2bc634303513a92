// SPDX-License-Identifier: MIT
#include "HintStyle.h"

#include "LresetForm.h"

namespace lreset {

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    // The delay is the same for every control, since option and widget are not consulted for this
    // hint.
    if (hint == SH_ToolTip_WakeUpDelay) {
        return kLresetForm.hintPauseMs;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace lreset
