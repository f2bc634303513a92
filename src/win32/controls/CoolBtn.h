// SPDX-License-Identifier: MIT
// TCoolBtn: a push button drawn by its owner with a gradient face and a shadowed caption. It
// is a real Windows button (BS_OWNERDRAW): it takes the keyboard focus, is clicked by the
// mouse, the space bar or Enter, and shows its hint as a tooltip; only its look is its own,
// and that look does not react to the mouse hovering.
//
// A paint draws, in this order: the face (a 128-step horizontal gradient from ColorStart to
// ColorEnd with ocPaintGradiently, else plain Color); a clWindowFrame frame on the active
// button; a raised two-pixel edge, or a sunken one-pixel edge while pressed; the caption twice,
// in ShadowColor and then in FontColor ShadowSize pixels right and one down (both one pixel
// further while pressed); the focus rectangle 4 pixels in. A disabled button shows its caption
// embossed instead: clBtnHighlight one pixel right and down, then clBtnShadow.
//
// The active button is the one that has the keyboard focus, or that had it when its window was
// last active (the window keeps that in activeControl). While another control of the window, or
// the window itself, has the focus there is none, and a disabled button is never the one.
#pragma once

#include <functional>
#include <string>

#include "Font.h"
#include "TColor.h"
#include "WinControl.h"

class TCoolBtn : public TWinControl {
  public:
    enum Options : unsigned { ocPaintGradiently = 0x1 };
    static constexpr int kGradientSteps = 128;

    // A visible button showing `caption` in `font`; `id` is its control identifier.
    TCoolBtn(HWND parent, int id, const std::wstring& caption, const Font::Description& font,
             int left, int top, int width, int height);

    TColor ColorStart = clBtnFace;
    TColor ColorEnd = clBtnShadow;
    TColor ShadowColor = clBtnHighlight;
    TColor Color = clBtnFace;
    TColor FontColor = clWindowText;
    int ShadowSize = 1;
    unsigned Options = 0;
    // Runs on a click, through TApplication::runHandler.
    std::function<void()> OnClick;

    std::wstring Caption() const;
    // Shows `hint` through `tooltip` (a common-controls tooltip) while the pointer rests here.
    void setHint(HWND tooltip, const std::wstring& hint);
    bool isActiveButton() const;

    // The colour of gradient step `step` (0 to kGradientSteps - 1) between `start` and `end`.
    static COLORREF gradientColor(COLORREF start, COLORREF end, int step);

    // The window whose active control is remembered: a form stores its focused control here
    // when it is deactivated, so that its button stays the active one.
    static void rememberActiveControl(HWND form, HWND control);
    static HWND activeControl(HWND form);

    bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void draw(HDC target, const RECT& bounds, bool pressed, bool focused) const;
    void paintFace(HDC target, const RECT& bounds) const;
    void click();

    Font font_;
    std::wstring hint_;
};
