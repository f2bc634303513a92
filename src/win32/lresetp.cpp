// SPDX-License-Identifier: MIT
// lreset's start-up on Windows. However the program ends, its exit code is 0.
#include "Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return runLreset(instance);
}
