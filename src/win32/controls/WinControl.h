// SPDX-License-Identifier: MIT
// TWinControl: a control with a window of its own. Windows sends some notifications about a
// control (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR...) to its parent; the parent hands them back
// to the control they name through reflect(), so that each control draws and reacts itself.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

class TWinControl {
  public:
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    HWND Handle() const { return handle_; }

    // The control whose window is `window`, or null for a window that is not a control's.
    static TWinControl* fromHandle(HWND window);

    // A notification about this control that its parent received. Returns true, with the
    // answer in *result, when the control handled it.
    virtual bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Hands a notification that `parent` received to the control it names, if any.
    static bool reflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    void setBounds(int left, int top, int width, int height);
    bool Enabled() const;
    void setEnabled(bool enabled);

  protected:
    TWinControl() = default;
    // Takes ownership of `window` and ties it to this control; it is destroyed with it.
    void attach(HWND window);

  private:
    HWND handle_ = nullptr;
};
