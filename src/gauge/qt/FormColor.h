// SPDX-License-Identifier: MIT
// How a gauge's TColor is written in a form. Qt Designer edits a QColor with its colour picker,
// so the form holds the colour as red, green and blue; a system colour, which follows the
// user's scheme, is held beside it as the index of the system colour it names, or -1 for none.
// Read back in that order (colour first), the pair gives the TColor it was saved from.
#pragma once

#include "TColor.h"

#include <QColor>

namespace lreset {

inline constexpr int kNoSystemColor = -1;
// The highest system colour index, COLOR_MENUBAR.
inline constexpr int kLastSystemColor = 30;

// The colour Designer shows: the RGB of `color`, a system colour as it is drawn now.
QColor formColor(TColor color);

// The TColor of a colour picked in Designer; alpha is dropped, a TColor has none.
TColor colorOfForm(const QColor& color);

// The system colour index `color` names, kNoSystemColor when it is an RGB colour (or a value
// with the top bit set that names no system colour, which the form keeps as its RGB).
int systemIndexOf(TColor color);

}  // namespace lreset
