// WidgetSwitch: lets the settings operations turn a control of the window on or off (the
// presence check turns REINIT off) without knowing anything of widgets.
#pragma once

#include <QWidget>

#include "EnableSwitch.h"

namespace lreset {

class WidgetSwitch final : public EnableSwitch {
  public:
    // The widget must outlive the switch.
    explicit WidgetSwitch(QWidget& widget) : widget_(widget) {}

    void setEnabled(bool enabled) override { widget_.setEnabled(enabled); }

  private:
    QWidget& widget_;
};

}  // namespace lreset
