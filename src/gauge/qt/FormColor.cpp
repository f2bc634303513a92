// SPDX-License-Identifier: MIT
#include "FormColor.h"

namespace lreset {

QColor formColor(TColor color) {
    // toQColor gives a system colour's current RGB; rebuilding the colour from its channels drops
    // any alpha.
    const QColor drawn = toQColor(color);
    return QColor(drawn.red(), drawn.green(), drawn.blue());
}

TColor colorOfForm(const QColor& color) {
    // Red is the low byte and blue the third; for example, (1, 2, 3) gives 0x030201.
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
           static_cast<TColor>(color.blue()) << 16;
}

int systemIndexOf(TColor color) {
    // Index 25 was never given a colour.
    const TColor index = color & ~kSystemColorFlag;
    if ((color & kSystemColorFlag) == 0 || index > kLastSystemColor || index == 25) {
        return kNoSystemColor;
    }
    return static_cast<int>(index);
}

}  // namespace lreset
