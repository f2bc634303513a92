// SPDX-License-Identifier: MIT
// The gauge's pixel cases, one table for both builds (GaugePixels.txt): each case says what to
// draw and every pixel it must give. Both builds' tests draw each case with their own
// TControlleur and compare the whole picture. A case is either a gauge with the given state, or
// one FillGradient call on a 12 x 12 white ground.
//
// The table's text:
//   case NAME
//   gauge W H MIN MAX POSITION BORDER LEFT RIGHT PEN     (colours as TColor numbers, 0x...)
//   gradient LEFT TOP RIGHT BOTTOM ORIENT START END
//   colour C R G B                                       (one per letter of the picture)
//   colour C shadow                                      (the system colour clBtnShadow)
//   H rows of W letters
// Blank lines and comments ("# " then text) are skipped; '#' is black in the pictures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gauge_test {

struct PixelCase {
    std::string name;
    bool gradient = false;
    // A gauge case.
    int width = 0;
    int height = 0;
    int min = 0;
    int max = 0;
    int position = 0;
    int border = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t pen = 0;
    // A gradient case.
    int rect[4] = {0, 0, 0, 0};
    int orient = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The expected picture; a legend value of kShadowPixel stands for clBtnShadow.
    std::map<char, std::uint32_t> legend;
    std::vector<std::string> rows;
};

// Marks the shadow colour in a legend, whatever RGB the platform draws it in.
inline constexpr std::uint32_t kShadowPixel = 0xFF000000u;

// The cases of the table at `path`; throws std::runtime_error naming the line of a fault.
std::vector<PixelCase> readPixelCases(const std::string& path);

// Compares `pixels` (0x00RRGGBB, row by row, case.width x case.height or 12 x 12) with the
// case's picture, `shadow` being the RGB the shadow colour is drawn in. Returns "" when they
// agree, else the first difference and the whole picture drawn, in the table's letters ('?'
// for a colour the legend lacks).
std::string comparePixels(const PixelCase& pixelCase, const std::vector<std::uint32_t>& pixels,
                          std::uint32_t shadow);

// Gives `gauge`, either build's TControlleur, already sized, the state of a gauge case through
// its setters, in the order that reaches any Min and Max: Max, Min, then Max again.
template <class Gauge>
void applyPixelCase(Gauge& gauge, const PixelCase& pixelCase) {
    gauge.setMax(pixelCase.max);
    gauge.setMin(pixelCase.min);
    gauge.setMax(pixelCase.max);
    gauge.setValue(pixelCase.position);
    gauge.setWidth(pixelCase.border);
    gauge.SetClColor(pixelCase.left);
    gauge.SetCrColor(pixelCase.right);
    gauge.SetPnColor(pixelCase.pen);
}

// The picture size of a case.
int pictureWidth(const PixelCase& pixelCase);
int pictureHeight(const PixelCase& pixelCase);

}  // namespace gauge_test
