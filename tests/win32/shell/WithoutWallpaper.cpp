// SPDX-License-Identifier: MIT
// lreset's own start-up, in a program whose resources lack the wallpaper.
#include "Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return runLreset(instance);
}
