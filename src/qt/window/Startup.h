// SPDX-License-Identifier: MIT
// lreset's whole run: the current user's hive, the application and its title, the main window
// on that hive, and the event loop until the window is closed. A failure while starting is
// shown once and no window is shown. Without a display to show the window on, it says so in
// one line on standard error and ends. Command-line arguments change nothing.
#pragma once

#include <functional>

class TForm1;

// Returns the program's exit code, which is always 0. `windowBuilt`, when given, is called
// with the main window once it is built and before it is shown; the start-up benchmark watches
// the window through it.
int runLreset(int argc, char* argv[], const std::function<void(TForm1&)>& windowBuilt = {});
