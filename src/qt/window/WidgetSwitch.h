// SPDX-License-Identifier: MIT
// WidgetSwitch: lets the settings operations turn a control of the window on or off (the
// presence check turns REINIT off) without knowing anything of widgets.
//
// A control turned off while it holds the window's keyboard focus hands the focus to the
// window itself, so that no control has it and no key reaches one, as with a disabled button
// on Windows; Qt alone would move the focus on to the next control (from REINIT to EXIT, where
// a stray Return would end the program). Tab then starts from the window, that is from the
// start of the tab order, where REINIT stands.
#pragma once

#include <QWidget>

#include "EnableSwitch.h"

namespace lreset {

class WidgetSwitch final : public EnableSwitch {
  public:
    // The widget must outlive the switch.
    explicit WidgetSwitch(QWidget& widget) : widget_(widget) {}

    void setEnabled(bool enabled) override {
        // The window's focus widget, not hasFocus(): the window need not be active yet, and
        // gives the focus back to its focus widget when it becomes active.
        QWidget* window = widget_.window();
        if (!enabled && window != &widget_ && window->focusWidget() == &widget_) {
            window->setFocus(Qt::OtherFocusReason);
        }
        widget_.setEnabled(enabled);
    }

  private:
    QWidget& widget_;
};

}  // namespace lreset
