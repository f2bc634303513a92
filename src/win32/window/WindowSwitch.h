// SPDX-License-Identifier: MIT
// WindowSwitch: lets the settings operations turn a control of the window on or off (the
// presence check turns REINIT off) without knowing anything of windows.
//
// A control turned off while it has the keyboard focus hands the focus to its form, so that
// no control has it: no key reaches a control (a stray Return presses nothing) and no button
// is framed as the active one, yet the form keeps the keyboard. The control stays the form's
// active control, the place in the tab order from which Tab and Shift+Tab move on.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "CoolBtn.h"
#include "EnableSwitch.h"
#include "WinControl.h"

namespace lreset {

class WindowSwitch final : public EnableSwitch {
  public:
    // The control must outlive the switch.
    explicit WindowSwitch(TWinControl& control) : control_(control) {}

    void setEnabled(bool enabled) override {
        // Disabling the focused window would leave the focus nowhere, and an active window
        // with nothing focused gets its keys as system keys, on which the dialog manager
        // neither moves nor presses.
        const HWND control = control_.Handle();
        if (!enabled && GetFocus() == control) {
            const HWND form = GetAncestor(control, GA_ROOT);
            TCoolBtn::rememberActiveControl(form, control);
            SetFocus(form);
        }
        control_.setEnabled(enabled);
    }

  private:
    TWinControl& control_;
};

}  // namespace lreset
