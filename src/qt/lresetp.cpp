// SPDX-License-Identifier: MIT
// lreset's start-up. However the program ends, its exit code is 0.
#include "Startup.h"

int main(int argc, char* argv[]) {
    return runLreset(argc, argv);
}
