// SPDX-License-Identifier: MIT
// A drawing surface with the rules of the Windows GDI calls that the gauge was drawn with: right
// and bottom edges exclusive, pens that stay inside the figure, corner ellipses limited to their
// rectangle, and no antialiasing: figures are filled span by span from integer coordinates, so
// every pixel is where the coordinates say.
//
// The canvas keeps its pen and brush from one paint to the next; it draws only between Begin and
// End, on the painter it was given, and does nothing otherwise. Colours are TColor values;
// system colours are resolved through the application palette as they are drawn.
#pragma once

#include "TColor.h"
#include "TRect.h"

class QPainter;

namespace lreset {

class GdiCanvas {
  public:
    enum class Style { kSolid, kClear };

    // Binds the canvas to `painter` until End. The painter's transform and clip stay the
    // caller's: they place and clip what the canvas draws.
    void Begin(QPainter& painter);
    void End();
    bool IsBound() const { return painter_ != nullptr; }

    // The part of the logical plane that can show through the painter: its clip, or the whole
    // device when it has none. Empty when unbound.
    TRect VisibleBounds() const;

    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor color) { brushColor_ = color; }
    void SetBrushStyle(Style style) { brushStyle_ = style; }
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor color) { penColor_ = color; }
    void SetPenStyle(Style style) { penStyle_ = style; }
    int PenWidth() const { return penWidth_; }
    // A negative width is refused and the pen keeps its width; 0 draws one pixel, like 1.
    void SetPenWidth(int width);

    // Outlines `rect` with the pen and fills its inside with the brush. With a one-pixel pen the
    // outline is the columns Left and Right - 1 and the rows Top and Bottom - 1; a wider pen
    // thickens it inwards.
    void Rectangle(const TRect& rect);
    // The same with corners rounded by an ellipse `ellipseWidth` wide and `ellipseHeight` tall,
    // each limited to the rectangle's own size; at the full size the figure is an ellipse. A
    // pixel belongs to the figure when its centre does; the outline is the figure's pixels with a
    // neighbour outside it, so a one-pixel outline is a thin, closed curve.
    void RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight);
    // Fills `rect` with the brush colour, whatever the brush style; no outline.
    void FillRect(const TRect& rect);

  private:
    void DrawShape(const TRect& rect, int ellipseWidth, int ellipseHeight);

    QPainter* painter_ = nullptr;
    TColor brushColor_ = clWhite;
    Style brushStyle_ = Style::kSolid;
    TColor penColor_ = clBlack;
    Style penStyle_ = Style::kSolid;
    int penWidth_ = 1;
};

}  // namespace lreset
