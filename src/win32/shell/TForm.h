// SPDX-License-Identifier: MIT
// TForm: what the application object needs of a window it owns: its handle, to show it and to
// own what it shows. The window itself belongs to the form and goes with it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

class TForm {
  public:
    virtual ~TForm() = default;
    virtual HWND Handle() const = 0;
};
