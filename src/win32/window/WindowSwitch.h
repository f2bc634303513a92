// SPDX-License-Identifier: MIT
// WindowSwitch: lets the settings operations turn a control of the window on or off (the
// presence check turns REINIT off) without knowing anything of windows. A control that is
// turned off while it has the keyboard focus loses it, and no other control takes it.
#pragma once

#include "EnableSwitch.h"
#include "WinControl.h"

namespace lreset {

class WindowSwitch final : public EnableSwitch {
  public:
    // The control must outlive the switch.
    explicit WindowSwitch(TWinControl& control) : control_(control) {}

    void setEnabled(bool enabled) override { control_.setEnabled(enabled); }

  private:
    TWinControl& control_;
};

}  // namespace lreset
