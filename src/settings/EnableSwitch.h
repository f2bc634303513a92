// SPDX-License-Identifier: MIT
// EnableSwitch: turns a command on or off, such as the REINIT button of the window.
#pragma once

namespace lreset {

class EnableSwitch {
  public:
    virtual ~EnableSwitch() = default;

    // May throw a member of the Exception family.
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace lreset
