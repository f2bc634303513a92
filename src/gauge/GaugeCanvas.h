// SPDX-License-Identifier: MIT
// The drawing surface the gauge paints on, with the rules of the Windows GDI calls it was drawn
// with: right and bottom edges exclusive, pens that stay inside the figure, corner ellipses
// limited to their rectangle, and no antialiasing. Each build gives one: over a QPainter
// (PainterCanvas) or over a Windows device context (DcCanvas).
//
// The pen and brush are this class's state and last from one paint to the next. So are the
// figures, drawn through the one fill a build gives (FillArea), save where a build's own call
// keeps the same rules (GDI's Rectangle). Colours are TColor values; a system colour is
// resolved by the build (the application palette, GetSysColor) as it is drawn.
#pragma once

#include "TColor.h"
#include "TRect.h"

#include <cstdint>

namespace lreset {

class GaugeCanvas {
  public:
    enum class Style { kSolid, kClear };

    virtual ~GaugeCanvas() = default;

    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor color) { brushColor_ = color; }
    Style BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(Style style) { brushStyle_ = style; }
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor color) { penColor_ = color; }
    Style PenStyle() const { return penStyle_; }
    void SetPenStyle(Style style) { penStyle_ = style; }
    int PenWidth() const { return penWidth_; }
    // A negative width is refused and the pen keeps its width; 0 draws one pixel, like 1.
    void SetPenWidth(int width);

    // Outlines `rect` with the pen and fills its inside with the brush. With a one-pixel pen the
    // outline is the columns Left and Right - 1 and the rows Top and Bottom - 1; a wider pen
    // thickens it inwards. Drawn span by span, unless a build has a call that keeps these rules.
    virtual void Rectangle(const TRect& rect) { DrawFigure(rect, 0, 0); }
    // The same with corners rounded by an ellipse `ellipseWidth` wide and `ellipseHeight` tall,
    // each limited to the rectangle's own size; at the full size the figure is an ellipse. A
    // pixel belongs to the figure when its centre does; the outline is the figure's pixels with
    // a neighbour outside it, so a one-pixel outline is a thin, closed curve.
    void RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight) {
        DrawFigure(rect, ellipseWidth, ellipseHeight);
    }
    // Fills `rect` with the brush colour, whatever the brush style; no outline.
    void FillRect(const TRect& rect);

    // The part of the logical plane that can show: the clip, or the whole surface when there is
    // none. Empty when there is nothing to draw on, and then nothing is drawn.
    virtual TRect VisibleBounds() const = 0;
    // The red, green and blue `color` is drawn in now, as an RGB TColor.
    virtual TColor Resolve(TColor color) const = 0;

  protected:
    // Fills `area`, which lies inside VisibleBounds(), with `color`. FillRect and the figures'
    // spans come here cut down to what can show: a rectangle may reach far past any surface.
    virtual void FillArea(const TRect& area, TColor color) = 0;

  private:
    // Draws a rounded figure (a rectangle when either ellipse size is 0) one horizontal span
    // per row, the pen's part and the brush's part.
    void DrawFigure(const TRect& rect, int ellipseWidth, int ellipseHeight);

    TColor brushColor_ = clWhite;
    Style brushStyle_ = Style::kSolid;
    TColor penColor_ = clBlack;
    Style penStyle_ = Style::kSolid;
    int penWidth_ = 1;
};

// `rect` with swapped edges put in order, as GDI takes them.
TRect Ordered(TRect rect);
bool IsEmpty(const TRect& rect);
// The part of `a` inside `b`; empty (and possibly with Right < Left) when they do not meet.
TRect Intersected(const TRect& a, const TRect& b);

}  // namespace lreset
