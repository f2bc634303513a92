// SPDX-License-Identifier: MIT
// TColor: the 32-bit colour number that the controls' colour properties hold. Red is in bits
// 0-7, green in bits 8-15, blue in bits 16-23. A value with its top bit set is not an RGB
// colour but names a system colour by the index in its low byte; such a colour is taken from
// the application palette when it is drawn, so it follows the user's colour scheme.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cstdint>

// The colour properties are declared as `uint` for moc and Qt Designer; keep TColor the same
// type so that nothing converts between them.
using TColor = unsigned int;

inline constexpr TColor kSystemColorFlag = 0x80000000u;

// System colours, named by their index in the low byte.
inline constexpr TColor clWindow = kSystemColorFlag | 5u;
inline constexpr TColor clWindowFrame = kSystemColorFlag | 6u;
inline constexpr TColor clWindowText = kSystemColorFlag | 8u;
inline constexpr TColor clHighlight = kSystemColorFlag | 13u;
inline constexpr TColor clHighlightText = kSystemColorFlag | 14u;
inline constexpr TColor clBtnFace = kSystemColorFlag | 15u;
inline constexpr TColor clBtnShadow = kSystemColorFlag | 16u;
inline constexpr TColor clGrayText = kSystemColorFlag | 17u;
inline constexpr TColor clBtnText = kSystemColorFlag | 18u;
inline constexpr TColor clBtnHighlight = kSystemColorFlag | 20u;
inline constexpr TColor cl3DDkShadow = kSystemColorFlag | 21u;
inline constexpr TColor cl3DLight = kSystemColorFlag | 22u;
inline constexpr TColor clInfoText = kSystemColorFlag | 23u;
inline constexpr TColor clInfoBk = kSystemColorFlag | 24u;

// Fixed colours.
inline constexpr TColor clBlack = 0x000000u;
inline constexpr TColor clMaroon = 0x000080u;
inline constexpr TColor clGreen = 0x008000u;
inline constexpr TColor clNavy = 0x800000u;
inline constexpr TColor clYellow = 0x00FFFFu;
inline constexpr TColor clBlue = 0xFF0000u;
inline constexpr TColor clWhite = 0xFFFFFFu;

// The palette colour that stands for a system colour. The 3-D colours follow the roles that
// Qt's own Windows-style edges use: highlight = Light, 3-D light = Midlight, shadow = Dark,
// dark shadow and window frame = Shadow. An index with no matching role gives Window.
inline QColor systemColor(unsigned index, const QPalette& palette) {
    auto role = QPalette::Window;
    auto group = QPalette::Active;
    switch (index) {
        case 5:
            role = QPalette::Base;
            break;
        case 6:
            role = QPalette::Shadow;
            break;
        case 8:
            role = QPalette::Text;
            break;
        case 13:
            role = QPalette::Highlight;
            break;
        case 14:
            role = QPalette::HighlightedText;
            break;
        case 15:
            role = QPalette::Button;
            break;
        case 16:
            role = QPalette::Dark;
            break;
        case 17:
            role = QPalette::Text;
            group = QPalette::Disabled;
            break;
        case 18:
            role = QPalette::ButtonText;
            break;
        case 20:
            role = QPalette::Light;
            break;
        case 21:
            role = QPalette::Shadow;
            break;
        case 22:
            role = QPalette::Midlight;
            break;
        case 23:
            role = QPalette::ToolTipText;
            break;
        case 24:
            role = QPalette::ToolTipBase;
            break;
        default:
            break;
    }
    return palette.color(group, role);
}

// The colour to draw for `color`; system colours come from the application palette.
inline QColor toQColor(TColor color) {
    if (color & kSystemColorFlag) {
        return systemColor(color & 0xFFu, QGuiApplication::palette());
    }
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}
