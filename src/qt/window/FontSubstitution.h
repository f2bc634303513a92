// SPDX-License-Identifier: MIT
// FontSubstitution: the window's fonts are Windows system fonts. Where they are not installed,
// the font configuration is told which installed font has their metrics, so that every text
// takes the room the layout was made for.
#pragma once

namespace lreset {

// Adds to this process's font configuration a metric-compatible stand-in for "MS Sans Serif":
// Microsoft Sans Serif, its TrueType successor, where installed, and otherwise Liberation Sans
// (Debian: fonts-liberation2, which the package depends on), whose letters at 11 pixels are as
// wide as MS Sans Serif's at 8 points to within a few per cent. An installed MS Sans Serif is
// still used first. Call it before the first text is laid out; calling it again adds nothing.
void substituteWindowsFonts();

}  // namespace lreset
