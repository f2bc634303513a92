// SPDX-License-Identifier: MIT
// LresetForm: the main window's form, written once as plain data: its caption, client size and
// font, and for each control its name, bounds, tab order, texts, hint, font and colours. The
// Windows window builds itself from kLresetForm; the Qt window reads Lreset.ui, which a test
// holds to kLresetForm value by value. A change here is a change of both windows.
//
// Sizes and fonts are in pixels at pixelsPerInch (96); colours are colour numbers as the
// controls' TColor holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lreset {

// Red in bits 0-7, green in bits 8-15, blue in bits 16-23; with the top bit set, a system
// colour (clBtnFace...) named by its index in the low byte instead.
using ColorNumber = std::uint32_t;

// Left and Top in the parent's client area; Width and Height.
struct FormBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const FormBounds&, const FormBounds&) = default;
};

// A font as the form stores it. `height` is GDI's: negative, the height of the characters
// without their internal leading (-11 is 8 points at 96 pixels per inch).
struct FormFont {
    std::string_view face;
    int height = 0;
    bool bold = false;
    bool italic = false;
    ColorNumber color = 0;
};

// What every control has. `name` is the window's member that holds the control.
struct FormControl {
    // The focus never reaches the control: it has no window (the logo), or it is no tab stop
    // (the panel).
    static constexpr int kNoTabStop = -1;

    std::string_view name;
    FormBounds bounds;
    // The control's place, from 0, in the order Tab visits its parent's controls.
    int tabOrder = kNoTabStop;
};

// The panel that covers the client area, paints the wallpaper and holds every visible control.
struct FormPanel {
    FormControl control;
    ColorNumber color = 0;  // shown only where the image list has no wallpaper
    int idWallpaper = 0;    // the image list's item tiled as the wallpaper
};

// The logo. Its picture is each build's resource; the control takes the picture's size.
struct FormImage {
    FormControl control;
};

// A gradient button: its face runs from colorStart to colorEnd (with paintGradiently, else it
// is plain `color`), its caption is drawn in its font's colour over a shadow in shadowColor,
// and it shows `hint` while the pointer rests on it.
struct FormButton {
    FormControl control;
    std::string_view caption;
    std::string_view hint;
    FormFont font;
    ColorNumber colorStart = 0;
    ColorNumber colorEnd = 0;
    ColorNumber shadowColor = 0;
    ColorNumber color = 0;
    bool paintGradiently = false;
};

// The read-only memo that shows the message log over the panel's wallpaper.
struct FormMemo {
    FormControl control;
    FormFont font;
};

// The window: a fixed-size tool window whose client area the panel covers.
struct LresetForm {
    std::string_view caption;
    int clientWidth = 0;
    int clientHeight = 0;
    // Where the designer left the window; the window is centred when shown, whatever these say.
    int designLeft = 0;
    int designTop = 0;
    // The screen resolution the layout and the font heights were made for.
    int pixelsPerInch = 0;
    // The window's own font, inherited by the panel, which shows no text.
    FormFont font;
    // A hint shows after the pointer has rested hintPauseMs on its control, for hintHidePauseMs.
    int hintPauseMs = 0;
    int hintHidePauseMs = 0;

    // The controls in creation order. The panel is the window's only child and the parent of
    // the others.
    FormPanel CoolPanel1;
    FormImage Image1;
    FormButton Reinit;
    FormButton CoolBtn2;
    FormMemo Cool;
    FormButton CoolBtn1;

    // The common part of each control above, in the same order.
    constexpr std::array<const FormControl*, 6> controls() const {
        return {&CoolPanel1.control, &Image1.control, &Reinit.control,
                &CoolBtn2.control,   &Cool.control,   &CoolBtn1.control};
    }
};

// lreset's main window.
extern const LresetForm kLresetForm;

}  // namespace lreset
