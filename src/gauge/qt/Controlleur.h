// SPDX-License-Identifier: MIT
// TControlleur: a windowless, display-only gauge for forms. It draws a framed bar fading from
// ColorLeft to white and from white to ColorRight in thin stripes, and an elliptical knob placed
// by Position against the span Max - Min. Min < Max always holds: a setter that would break it
// keeps the old value. Every setter redraws, also when the value is unchanged: setMin and the
// colour setters refresh the control in place when it is shown; setMax, setValue and setWidth
// paint it at once on the parent's surface, shown or hidden, and raise EInvalidOperation when
// the control has no parent (the value is stored first).
//
// Published properties, in their form order: Name, Tag, Left, Top, Width, Height, Cursor, Hint,
// ColorLeft, ColorRight, ColorPen (each with its system colour, see below), Align, Min, Max,
// Position, BorderWidth, DragCursor, DragMode, Enabled, ParentShowHint, PopupMenu, ShowHint,
// Visible and eight mouse and drag events. The base's members are QWidget's own properties
// (objectName, geometry, cursor, toolTip, enabled, visible); Tag, Align, the drag and hint
// switches, PopupMenu and the events have no Qt property (layouts, contextMenuPolicy and event
// filters do their work). Redeclaring QWidget's properties here would list them twice in Qt
// Designer, so they are inherited as they are.
#pragma once

#include "GaugeDrawing.h"
#include "PainterCanvas.h"
#include "TColor.h"
#include "TRect.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace lreset {

class TControlleur : public QWidget {
    Q_OBJECT
    // Every one is stored, whatever its value, so a saved form reads back to the same state.
    // A colour is two properties in a form (FormColor.h): its RGB, for Designer's colour
    // picker, then the system colour it names, if any, which a reader applies after it.
    Q_PROPERTY(QColor ColorLeft READ formColorLeft WRITE setFormColorLeft STORED true)
    Q_PROPERTY(QColor ColorRight READ formColorRight WRITE setFormColorRight STORED true)
    Q_PROPERTY(QColor ColorPen READ formColorPen WRITE setFormColorPen STORED true)
    Q_PROPERTY(
        SystemColor ColorLeftSystem READ systemColorLeft WRITE setSystemColorLeft STORED true)
    Q_PROPERTY(
        SystemColor ColorRightSystem READ systemColorRight WRITE setSystemColorRight STORED true)
    Q_PROPERTY(SystemColor ColorPenSystem READ systemColorPen WRITE setSystemColorPen STORED true)
    Q_PROPERTY(int Min READ Min WRITE setMin STORED true)
    Q_PROPERTY(int Max READ Max WRITE setMax STORED true)
    Q_PROPERTY(int Position READ Position WRITE setValue STORED true)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setWidth STORED true)
    // Min (x) and Max (y) together. A form applies its properties one at a time, and neither
    // Min-then-Max nor Max-then-Min reaches every valid pair from the creation span 0..100; this
    // one, written after both, sets the pair at once, so reading no longer depends on order.
    Q_PROPERTY(QPoint Range READ Range WRITE setRange STORED true)

  public:
    // The system colours a form names, by their index; Designer lists them by name. The names
    // differ from the TColor constants (clBtnShadow...), which stay the colours themselves.
    enum SystemColor {
        NoSystemColor = -1,
        SysScrollBar = 0,
        SysBackground = 1,
        SysActiveCaption = 2,
        SysInactiveCaption = 3,
        SysMenu = 4,
        SysWindow = 5,
        SysWindowFrame = 6,
        SysMenuText = 7,
        SysWindowText = 8,
        SysCaptionText = 9,
        SysActiveBorder = 10,
        SysInactiveBorder = 11,
        SysAppWorkSpace = 12,
        SysHighlight = 13,
        SysHighlightText = 14,
        SysBtnFace = 15,
        SysBtnShadow = 16,
        SysGrayText = 17,
        SysBtnText = 18,
        SysInactiveCaptionText = 19,
        SysBtnHighlight = 20,
        Sys3DDkShadow = 21,
        Sys3DLight = 22,
        SysInfoText = 23,
        SysInfoBk = 24,
        SysHotLight = 26,
        SysGradientActiveCaption = 27,
        SysGradientInactiveCaption = 28,
        SysMenuHighlight = 29,
        SysMenuBar = 30,
    };
    Q_ENUM(SystemColor)

    // The owner becomes the parent widget, as a form reader creates its controls.
    explicit TControlleur(QWidget* owner = nullptr);
    ~TControlleur() override;

    TColor ColorLeft() const { return state_.colorLeft; }
    TColor ColorRight() const { return state_.colorRight; }
    TColor ColorPen() const { return state_.colorPen; }
    int Min() const { return state_.min; }
    int Max() const { return state_.max; }
    int Position() const { return state_.position; }
    int BorderWidth() const { return state_.borderWidth; }
    QPoint Range() const { return {state_.min, state_.max}; }

    // Min becomes `value` only when it is below Max; refreshes either way.
    void setMin(int value);
    // Max becomes `value` only when it is above Min; paints at once either way.
    void setMax(int value);
    // Position becomes `value`, unchecked; paints at once.
    void setValue(int value);
    // BorderWidth becomes `value`, unchecked (a negative width draws as 1); paints at once.
    void setWidth(int value);
    // Min and Max become range.x() and range.y() when x < y, else both stay; refreshes.
    void setRange(const QPoint& range);
    void SetClColor(TColor value);
    void SetCrColor(TColor value);
    void SetPnColor(TColor value);

    // Draws a gradient in stripes one pixel wide, every third pixel of `rect`, from `startColor`
    // (the first stripe, exactly) towards `endColor` (never reached). The pixels between stripes
    // keep what was there; the brush is left at the last stripe's colour. Draws on the paint in
    // progress, or else at once on the parent's surface like setValue.
    void FillGradient(const TRect& rect, TColor startColor, TColor endColor,
                      TGradientOrient orient);

    // The colours as a form holds them; each setter goes through the TColor setter above.
    QColor formColorLeft() const;
    QColor formColorRight() const;
    QColor formColorPen() const;
    void setFormColorLeft(const QColor& color);
    void setFormColorRight(const QColor& color);
    void setFormColorPen(const QColor& color);
    SystemColor systemColorLeft() const;
    SystemColor systemColorRight() const;
    SystemColor systemColorPen() const;
    // NoSystemColor turns a system colour into the RGB it is drawn in now, and leaves an RGB
    // colour as it is.
    void setSystemColorLeft(SystemColor system);
    void setSystemColorRight(SystemColor system);
    void setSystemColorPen(SystemColor system);

  protected:
    // Draws the whole control on Canvas(): frame, stripes, knob.
    virtual void Paint();
    GaugeCanvas& Canvas() { return canvas_; }

    void paintEvent(QPaintEvent* event) override;

  private:
    void Refresh();
    void paintAtOnce();
    [[noreturn]] void raiseNoParent() const;

    GaugeState state_;
    PainterCanvas canvas_;
};

// Registers TControlleur with the design environment on the palette page "Supplément"; raises
// EComponentError when no design environment has installed its hook (see RegisterComponents.h).
void Register();

}  // namespace lreset
