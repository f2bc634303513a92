// SPDX-License-Identifier: MIT
// HintStyle: the application's style with lreset's tooltip timing. A tooltip appears the form
// data's hintPauseMs (500 ms) after the pointer comes to rest on a control that has one;
// everything else is the style's. How long a tooltip stays up (2500 ms) is a property of each
// control, set in the form.
#pragma once

#include <QProxyStyle>

namespace lreset {

class HintStyle final : public QProxyStyle {
  public:
    // Wraps the application's default style.
    HintStyle() = default;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace lreset
