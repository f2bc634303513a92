// SPDX-License-Identifier: MIT
// TControlleur: a display-only gauge for Windows forms and dialogs. It draws a framed bar fading
// from ColorLeft to white and from white to ColorRight in thin stripes, and an elliptical knob
// placed by Position against the span Max - Min, with the same pixels as the Qt build's gauge.
// Min < Max always holds: a setter that would break it keeps the old value. Every setter
// redraws, also when the value is unchanged: setMin and the colour setters repaint the control
// when it is shown; setMax, setValue and setWidth paint it at once, shown or hidden, and raise
// EInvalidOperation when it has no parent window (the value is stored first).
//
// The control is a child window of the class "TControlleur" (ControlleurClass.h), so C programs
// and dialog templates can use it through messages; this class is its C++ face. An object made
// here owns its window and destroys it; a window made from a template or by CreateWindow owns
// an object of its own, reached through the messages. A subclass may override Paint.
#pragma once

#include "ControlleurClass.h"
#include "DcCanvas.h"
#include "GaugeDrawing.h"
#include "TColor.h"
#include "TRect.h"

#include <string>
#include <utility>

namespace lreset {

class TControlleur {
  public:
    // Makes the control's window, a child of `owner` at (0, 0) sized 40 x 20, shown. Without an
    // owner the window is a hidden top-level one: it has no parent to draw on. Raises
    // EComponentError when the window class cannot be registered, EInvalidOperation when the
    // window cannot be made.
    explicit TControlleur(HWND owner);
    virtual ~TControlleur();
    TControlleur(const TControlleur&) = delete;
    TControlleur& operator=(const TControlleur&) = delete;

    // The control's window; null once the window is gone (its parent was destroyed).
    HWND Handle() const { return window_; }
    // Moves and sizes the window, in the parent's client coordinates.
    void SetBounds(int left, int top, int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The name the failure messages give the control.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    TColor ColorLeft() const { return state_.colorLeft; }
    TColor ColorRight() const { return state_.colorRight; }
    TColor ColorPen() const { return state_.colorPen; }
    int Min() const { return state_.min; }
    int Max() const { return state_.max; }
    int Position() const { return state_.position; }
    int BorderWidth() const { return state_.borderWidth; }

    // Min becomes `value` only when it is below Max; repaints either way.
    void setMin(int value);
    // Max becomes `value` only when it is above Min; paints at once either way.
    void setMax(int value);
    // Position becomes `value`, unchecked; paints at once.
    void setValue(int value);
    // BorderWidth becomes `value`, unchecked (a negative width draws as 1); paints at once.
    void setWidth(int value);
    void SetClColor(TColor value);
    void SetCrColor(TColor value);
    void SetPnColor(TColor value);

    // Draws a gradient in stripes one pixel wide, every third pixel of `rect`, from `startColor`
    // (the first stripe, exactly) towards `endColor` (never reached). The pixels between stripes
    // keep what was there; the brush is left at the last stripe's colour. Draws on the paint in
    // progress, or else at once like setValue.
    void FillGradient(const TRect& rect, TColor startColor, TColor endColor,
                      TGradientOrient orient);

    // Draws the control on any device context (a memory bitmap, a printer) with its top-left
    // corner at (x, y), clipped to its size; the screen is painted by the same code.
    void PaintTo(HDC dc, int x, int y);

  protected:
    // Draws the whole control on Canvas(): frame, stripes, knob.
    virtual void Paint();
    GaugeCanvas& Canvas() { return canvas_; }

  private:
    struct Adopted {};
    // The object of a window made without this class (a template, CreateWindow).
    TControlleur(HWND window, Adopted);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    friend void Register();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND ParentWindow() const;
    void Refresh();
    void PaintAtOnce();
    [[noreturn]] void RaiseNoParent() const;

    HWND window_ = nullptr;
    bool ownedByWindow_ = false;
    std::string name_;
    int width_ = 40;
    int height_ = 20;
    GaugeState state_;
    DcCanvas canvas_;
};

// Registers the window class "TControlleur" for the whole process; nothing happens when it is
// registered already. Raises EComponentError ("Enregistrement de composant incorrect") when
// Windows refuses it.
void Register();

}  // namespace lreset
