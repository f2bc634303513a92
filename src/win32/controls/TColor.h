// SPDX-License-Identifier: MIT
// TColor: the 32-bit colour number that the controls' colour properties hold. Red is in bits
// 0-7, green in bits 8-15, blue in bits 16-23, as in a COLORREF. A value with its top bit set
// names a system colour by the index in its low byte, taken from GetSysColor when drawn.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

using TColor = unsigned int;

inline constexpr TColor kSystemColorFlag = 0x80000000u;

inline constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = kSystemColorFlag | COLOR_WINDOWFRAME;
inline constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
inline constexpr TColor clBtnHighlight = kSystemColorFlag | COLOR_BTNHIGHLIGHT;

inline constexpr TColor clBlack = 0x000000u;
inline constexpr TColor clMaroon = 0x000080u;
inline constexpr TColor clGreen = 0x008000u;
inline constexpr TColor clNavy = 0x800000u;
inline constexpr TColor clYellow = 0x00FFFFu;
inline constexpr TColor clBlue = 0xFF0000u;
inline constexpr TColor clWhite = 0xFFFFFFu;

// The colour to draw with now: a system colour as the user's scheme has it.
inline COLORREF colorRef(TColor color) {
    if ((color & kSystemColorFlag) != 0) {
        return GetSysColor(static_cast<int>(color & 0xFFu));
    }
    return static_cast<COLORREF>(color & 0xFFFFFFu);
}
