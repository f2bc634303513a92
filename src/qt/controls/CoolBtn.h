// SPDX-License-Identifier: MIT
// TCoolBtn: a push button with a gradient face and a shadowed caption. It is a real button:
// it takes the keyboard focus, is clicked by the mouse, the space bar or Enter, and shows its
// tooltip; only its look is its own, and that look does not react to the mouse hovering.
//
// A paint draws, in this order: the face (a 128-step horizontal gradient from ColorStart to
// ColorEnd with ocPaintGradiently, else plain Color); a clWindowFrame frame on the active
// button; a raised two-pixel edge, or a sunken one-pixel edge while pressed; the caption twice,
// in ShadowColor and then in FontColor ShadowSize pixels right and one down; the focus
// rectangle. A disabled button shows its caption embossed instead.
//
// The active button is the one that has the keyboard focus, or had it when its window was
// last active. While another control of the window has the focus there is none.
#pragma once

#include <QPushButton>

#include "TColor.h"

class TCoolBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(uint ColorStart READ ColorStart WRITE setColorStart)
    Q_PROPERTY(uint ColorEnd READ ColorEnd WRITE setColorEnd)
    Q_PROPERTY(uint ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(uint Color READ Color WRITE setColor)
    Q_PROPERTY(uint FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(int ShadowSize READ ShadowSize WRITE setShadowSize)
    Q_PROPERTY(CoolOptions Options READ Options WRITE setOptions)

  public:
    enum CoolOption { ocPaintGradiently = 0x1 };
    Q_DECLARE_FLAGS(CoolOptions, CoolOption)
    Q_FLAG(CoolOptions)

    // The face steps of the gradient.
    static constexpr int kGradientSteps = 128;

    explicit TCoolBtn(QWidget* parent = nullptr);
    explicit TCoolBtn(const QString& caption, QWidget* parent = nullptr);

    TColor ColorStart() const { return colorStart_; }
    void setColorStart(TColor color);
    TColor ColorEnd() const { return colorEnd_; }
    void setColorEnd(TColor color);
    TColor ShadowColor() const { return shadowColor_; }
    void setShadowColor(TColor color);
    TColor Color() const { return color_; }
    void setColor(TColor color);
    TColor FontColor() const { return fontColor_; }
    void setFontColor(TColor color);
    int ShadowSize() const { return shadowSize_; }
    void setShadowSize(int pixels);
    CoolOptions Options() const { return options_; }
    void setOptions(CoolOptions options);

    // Whether this is its window's active button (see above).
    bool isActiveButton() const;

    // The colour of gradient step `step` (0 to kGradientSteps - 1) between `start` and `end`.
    static QColor gradientColor(const QColor& start, const QColor& end, int step);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void paintFace(QPainter& painter) const;
    void paintCaption(QPainter& painter) const;
    void paintFocusRect(QPainter& painter) const;

    TColor colorStart_ = clBtnFace;
    TColor colorEnd_ = clBtnShadow;
    TColor shadowColor_ = clBtnHighlight;
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    int shadowSize_ = 1;
    CoolOptions options_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCoolBtn::CoolOptions)
