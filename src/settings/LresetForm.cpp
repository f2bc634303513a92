// SPDX-License-Identifier: MIT
// The main window's form, as the product's form description has it.
#include "LresetForm.h"

#include "ProductTexts.h"

namespace lreset {

namespace {

// The colours the form names, numbered as TColor numbers them.
constexpr ColorNumber kSystemColor = 0x80000000u;
constexpr ColorNumber clWindowText = kSystemColor | 8u;
constexpr ColorNumber clBtnFace = kSystemColor | 15u;
constexpr ColorNumber clBtnShadow = kSystemColor | 16u;
constexpr ColorNumber clMaroon = 0x000080u;
constexpr ColorNumber clGreen = 0x008000u;
constexpr ColorNumber clNavy = 0x800000u;
constexpr ColorNumber clYellow = 0x00FFFFu;
constexpr ColorNumber clBlue = 0xFF0000u;
constexpr ColorNumber clWhite = 0xFFFFFFu;

// Every font of the form is MS Sans Serif at 8 points; the buttons' is bold and italic.
constexpr FormFont plainFont(ColorNumber color) {
    return {.face = "MS Sans Serif", .height = -11, .color = color};
}
constexpr FormFont buttonFont(ColorNumber color) {
    FormFont font = plainFont(color);
    font.bold = true;
    font.italic = true;
    return font;
}

constexpr int kClientWidth = 357;
constexpr int kClientHeight = 210;

}  // namespace

constexpr LresetForm kLresetForm{
    .caption = kMainWindowCaption,
    .clientWidth = kClientWidth,
    .clientHeight = kClientHeight,
    .designLeft = 419,
    .designTop = 130,
    .pixelsPerInch = 96,
    .font = plainFont(clWindowText),
    .hintPauseMs = 500,
    .hintHidePauseMs = 2500,
    .CoolPanel1 = {.control = {.name = "CoolPanel1", .bounds = {0, 0, kClientWidth, kClientHeight}},
                   .color = clBtnFace,
                   .idWallpaper = 0},
    .Image1 = {.control = {.name = "Image1", .bounds = {57, 1, 225, 49}}},
    .Reinit = {.control = {.name = "Reinit", .bounds = {16, 64, 75, 57}, .tabOrder = 0},
               .caption = "REINIT",
               .hint = "Reinitialisation",
               .font = buttonFont(clBlue),
               .colorStart = clYellow,
               .colorEnd = clMaroon,
               .shadowColor = clYellow,
               .color = 4227327,
               .paintGradiently = true},
    .CoolBtn2 = {.control = {.name = "CoolBtn2", .bounds = {16, 168, 75, 25}, .tabOrder = 1},
                 .caption = "EXIT",
                 .hint = "Sortie",
                 .font = buttonFont(clBlue),
                 .colorStart = 8454016,
                 .colorEnd = clGreen,
                 .shadowColor = clYellow,
                 .color = 65408,
                 .paintGradiently = true},
    .Cool = {.control = {.name = "Cool", .bounds = {112, 64, 233, 129}, .tabOrder = 2},
             .font = plainFont(clWhite)},
    // About leaves its face colours at the button's defaults.
    .CoolBtn1 = {.control = {.name = "CoolBtn1", .bounds = {16, 136, 75, 25}, .tabOrder = 3},
                 .caption = "About",
                 .hint = "A Propos",
                 .font = buttonFont(clYellow),
                 .colorStart = clBtnFace,
                 .colorEnd = clBtnShadow,
                 .shadowColor = clNavy,
                 .color = clBtnFace,
                 .paintGradiently = true},
};

namespace {

// Tab visits every tab stop once: their tab orders are 0, 1, 2... each given once.
constexpr bool tabOrdersAreDistinct(const LresetForm& form) {
    int stops = 0;
    for (const FormControl* control : form.controls()) {
        stops += control->tabOrder != FormControl::kNoTabStop ? 1 : 0;
    }
    for (int order = 0; order < stops; ++order) {
        int given = 0;
        for (const FormControl* control : form.controls()) {
            given += control->tabOrder == order ? 1 : 0;
        }
        if (given != 1) {
            return false;
        }
    }
    return true;
}

static_assert(tabOrdersAreDistinct(kLresetForm));
// The panel covers the client area (alClient); the window's size is the panel's.
static_assert(kLresetForm.CoolPanel1.control.bounds ==
              FormBounds{0, 0, kLresetForm.clientWidth, kLresetForm.clientHeight});

}  // namespace

}  // namespace lreset
