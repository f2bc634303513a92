// SPDX-License-Identifier: MIT
#include "Controlleur.h"

#include "Exception.h"
#include "FormColor.h"
#include "ParentSurface.h"
#include "RegisterComponents.h"

#include <QPainter>

#include <string>

namespace lreset {

TControlleur::TControlleur(QWidget* owner) : QWidget(owner) {
    // Every pixel of the bounds is painted, so the parent's background is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(40, 20);
    canvas_.SetBrushStyle(GaugeCanvas::Style::kSolid);
    canvas_.SetPenStyle(GaugeCanvas::Style::kSolid);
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
        DrawGradient(canvas_, rect, startColor, endColor, orient, width(), height());
        return;
    }
    if (parentWidget() == nullptr) {
        raiseNoParent();
    }
    ParentSurface surface(*this);
    if (QPainter* painter = surface.painter()) {
        canvas_.Begin(*painter);
        DrawGradient(canvas_, rect, startColor, endColor, orient, width(), height());
        canvas_.End();
    }
}

void TControlleur::Paint() {
    DrawGauge(canvas_, {width(), height(), min_, max_, position_, borderWidth_, colorLeft_,
                        colorRight_, colorPen_});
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

void TControlleur::raiseNoParent() const {
    throw EInvalidOperation("Le contrôle '" + objectName().toStdString() +
                            "' n'a pas de fenêtre parente");
}

void Register() {
    RegisterComponents(QStringLiteral("Supplément"), {&TControlleur::staticMetaObject});
}

}  // namespace lreset
