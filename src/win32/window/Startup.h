// SPDX-License-Identifier: MIT
// lreset's whole run on Windows: the application and its title, the main window on the
// current user's registry, and the event loop until the window is closed. A failure while
// starting is shown once and no window is shown. Command-line arguments change nothing.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>

class TForm1;

// Returns the program's exit code, which is always 0. `windowBuilt`, when given, is called
// with the main window once it is built and before it is shown; the start-up benchmark watches
// the window through it.
int runLreset(HINSTANCE instance, const std::function<void(TForm1&)>& windowBuilt = {});
