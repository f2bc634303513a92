// SPDX-License-Identifier: MIT
#include "Controlleur.h"

#include "Exception.h"
#include "FormColor.h"
#include "ParentSurface.h"
#include "RegisterComponents.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <string>

namespace lreset {
namespace {

// A knob offset beyond this puts the knob far outside any widget (whose sides stay below 2^24);
// holding it here keeps the knob's coordinates inside int when Position is extreme.
constexpr std::int64_t kKnobLimit = std::int64_t{1} << 26;

// Stripes this far outside the visible part of the canvas are skipped: they would be clipped
// away, and a gradient across billions of pixels must not take billions of steps.
constexpr std::int64_t kStripeMargin = 3;

// Knob offset K = ((W - 8) * Position) / (Max - Min), truncating. Computed in 64 bits, where
// neither the product nor the span can overflow, then held to kKnobLimit.
int knobOffset(int width, int position, int min, int max) {
    const std::int64_t product = (std::int64_t{width} - 8) * position;
    const std::int64_t span = std::int64_t{max} - min;
    return static_cast<int>(std::clamp(product / span, -kKnobLimit, kKnobLimit));
}

struct Channels {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

// The red, green and blue of `color`, a system colour read from the application palette.
Channels split(TColor color) {
    const QColor rgb = toQColor(color);
    return {rgb.red(), rgb.green(), rgb.blue()};
}

// The colour i/n of the way from `start` to `end`, each channel truncated toward zero.
TColor blend(const Channels& start, const Channels& end, std::int64_t i, std::int64_t n) {
    const auto channel = [&](std::int64_t from, std::int64_t to) {
        return static_cast<std::uint32_t>((from * (n - i) + to * i) / n) & 0xFFu;
    };
    return channel(start.red, end.red) | channel(start.green, end.green) << 8 |
           channel(start.blue, end.blue) << 16;
}

}  // namespace

TControlleur::TControlleur(QWidget* owner) : QWidget(owner) {
    // Every pixel of the bounds is painted, so the parent's background is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(40, 20);
    canvas_.SetBrushStyle(GdiCanvas::Style::kSolid);
    canvas_.SetPenStyle(GdiCanvas::Style::kSolid);
}

TControlleur::~TControlleur() = default;

void TControlleur::setMin(int value) {
    if (value < max_) {
        min_ = value;
    }
    Refresh();
}

void TControlleur::setMax(int value) {
    if (value > min_) {
        max_ = value;
    }
    paintAtOnce();
}

void TControlleur::setValue(int value) {
    position_ = value;
    paintAtOnce();
}

void TControlleur::setWidth(int value) {
    borderWidth_ = value;
    paintAtOnce();
}

void TControlleur::setRange(const QPoint& range) {
    if (range.x() < range.y()) {
        min_ = range.x();
        max_ = range.y();
    }
    Refresh();
}

void TControlleur::SetClColor(TColor value) {
    colorLeft_ = value;
    Refresh();
}

void TControlleur::SetCrColor(TColor value) {
    colorRight_ = value;
    Refresh();
}

void TControlleur::SetPnColor(TColor value) {
    colorPen_ = value;
    Refresh();
}

namespace {

TControlleur::SystemColor systemOf(TColor color) {
    return static_cast<TControlleur::SystemColor>(systemIndexOf(color));
}

TColor withSystem(TColor color, TControlleur::SystemColor system) {
    if (system != TControlleur::NoSystemColor) {
        return kSystemColorFlag | static_cast<TColor>(system);
    }
    return systemIndexOf(color) == kNoSystemColor ? color : colorOfForm(formColor(color));
}

}  // namespace

QColor TControlleur::formColorLeft() const {
    return formColor(colorLeft_);
}
QColor TControlleur::formColorRight() const {
    return formColor(colorRight_);
}
QColor TControlleur::formColorPen() const {
    return formColor(colorPen_);
}
void TControlleur::setFormColorLeft(const QColor& color) {
    SetClColor(colorOfForm(color));
}
void TControlleur::setFormColorRight(const QColor& color) {
    SetCrColor(colorOfForm(color));
}
void TControlleur::setFormColorPen(const QColor& color) {
    SetPnColor(colorOfForm(color));
}
TControlleur::SystemColor TControlleur::systemColorLeft() const {
    return systemOf(colorLeft_);
}
TControlleur::SystemColor TControlleur::systemColorRight() const {
    return systemOf(colorRight_);
}
TControlleur::SystemColor TControlleur::systemColorPen() const {
    return systemOf(colorPen_);
}
void TControlleur::setSystemColorLeft(SystemColor system) {
    SetClColor(withSystem(colorLeft_, system));
}
void TControlleur::setSystemColorRight(SystemColor system) {
    SetCrColor(withSystem(colorRight_, system));
}
void TControlleur::setSystemColorPen(SystemColor system) {
    SetPnColor(withSystem(colorPen_, system));
}

void TControlleur::FillGradient(const TRect& rect, TColor startColor, TColor endColor,
                                TGradientOrient orient) {
    if (canvas_.IsBound()) {
        DrawGradient(rect, startColor, endColor, orient);
        return;
    }
    if (parentWidget() == nullptr) {
        raiseNoParent();
    }
    ParentSurface surface(*this);
    if (QPainter* painter = surface.painter()) {
        canvas_.Begin(*painter);
        DrawGradient(rect, startColor, endColor, orient);
        canvas_.End();
    }
}

void TControlleur::Paint() {
    const int w = width();
    const int h = height();
    GdiCanvas& canvas = canvas_;

    canvas.SetBrushColor(colorLeft_);
    canvas.SetPenColor(clBtnShadow);
    canvas.SetPenWidth(1);
    canvas.Rectangle({0, 0, w, h});
    // The black frame covers the shadow line on the left and top, leaving it along the right
    // and bottom edges.
    canvas.SetPenColor(clBlack);
    canvas.Rectangle({0, 0, w - 1, h - 1});

    const int k = knobOffset(w, position_, min_, max_);
    FillGradient({-1, -1, w / 2, h - 2}, colorLeft_, clWhite, goHorizontal);
    FillGradient({w / 2, -1, w - 2, h - 2}, clWhite, colorRight_, goHorizontal);

    canvas.SetPenWidth(borderWidth_);
    canvas.SetBrushStyle(GdiCanvas::Style::kSolid);
    canvas.SetBrushColor(colorPen_);
    canvas.RoundRect({k + 1, 0, k + 7, h - 3}, k + 7, h - 3);
}

void TControlleur::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    canvas_.Begin(painter);
    Paint();
    canvas_.End();
}

void TControlleur::Refresh() {
    if (parentWidget() != nullptr && isVisible()) {
        repaint();
    }
}

void TControlleur::paintAtOnce() {
    if (parentWidget() == nullptr) {
        raiseNoParent();
    }
    ParentSurface surface(*this);
    if (QPainter* painter = surface.painter()) {
        canvas_.Begin(*painter);
        Paint();
        canvas_.End();
    }
}

void TControlleur::DrawGradient(const TRect& rect, TColor startColor, TColor endColor,
                                TGradientOrient orient) {
    const bool horizontal = orient == goHorizontal;
    const std::int64_t n = horizontal ? std::int64_t{rect.Right} - rect.Left - 1
                                      : std::int64_t{rect.Bottom} - rect.Top - 1;
    if (n <= 0) {
        return;
    }
    const Channels start = split(startColor);
    const Channels end = split(endColor);

    const TRect visible = canvas_.VisibleBounds();
    const std::int64_t origin = horizontal ? rect.Left : rect.Top;
    const std::int64_t low = std::min<std::int64_t>(horizontal ? visible.Left : visible.Top, 0);
    const std::int64_t high = std::max<std::int64_t>(horizontal ? visible.Right : visible.Bottom,
                                                     horizontal ? width() : height());
    const std::int64_t skipped = std::max<std::int64_t>(0, low - kStripeMargin - origin);
    const std::int64_t first = (skipped + 2) / 3 * 3;
    const std::int64_t last = std::min(n, high + kStripeMargin - origin);

    for (std::int64_t i = first; i < last; i += 3) {
        canvas_.SetBrushColor(blend(start, end, i, n));
        const int at = static_cast<int>(origin + i);
        if (horizontal) {
            canvas_.FillRect({at, rect.Top, at + 1, rect.Bottom});
        } else {
            canvas_.FillRect({rect.Left, at, rect.Right, at + 1});
        }
    }
    // The brush ends at the colour of the gradient's last stripe, drawn or skipped.
    canvas_.SetBrushColor(blend(start, end, (n - 1) / 3 * 3, n));
}

void TControlleur::raiseNoParent() const {
    throw EInvalidOperation("Le contrôle '" + objectName().toStdString() +
                            "' n'a pas de fenêtre parente");
}

void Register() {
    RegisterComponents(QStringLiteral("Supplément"), {&TControlleur::staticMetaObject});
}

}  // namespace lreset
