// SPDX-License-Identifier: MIT
#include "Controlleur.h"

#include "Exception.h"
#include "FormColor.h"
#include "ParentSurface.h"
#include "RegisterComponents.h"

#include <QPainter>

#include <string>

namespace lreset {

// Every pixel of the bounds is painted, so Qt never clears the parent's background under the
// control first.
TControlleur::TControlleur(QWidget* owner) : QWidget(owner) {
    // Every pixel of the bounds is painted, so the parent's background is never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(40, 20);
    // Both styles are set solid once, before any paint binds the canvas.
    canvas_.SetBrushStyle(GaugeCanvas::Style::kSolid);
    canvas_.SetPenStyle(GaugeCanvas::Style::kSolid);
}

TControlleur::~TControlleur() = default;

void TControlleur::setMin(int value) {
    state_.setMin(value);
    // Refresh, not paintAtOnce: it redraws only when the control has a parent and is shown, and it
    // never raises.
    Refresh();
}

void TControlleur::setMax(int value) {
    state_.setMax(value);
    // This runs even when setMax refused the value. Without a parent it raises EInvalidOperation,
    // after state_ already holds the new value.
    paintAtOnce();
}

void TControlleur::setValue(int value) {
    state_.position = value;
    paintAtOnce();
}

void TControlleur::setWidth(int value) {
    state_.borderWidth = value;
    paintAtOnce();
}

// x is Min and y is Max; a pair such as (20, 10) is refused whole, and both keep their old values.
void TControlleur::setRange(const QPoint& range) {
    state_.setRange(range.x(), range.y());
    Refresh();
}

void TControlleur::SetClColor(TColor value) {
    state_.colorLeft = value;
    Refresh();
}

void TControlleur::SetCrColor(TColor value) {
    state_.colorRight = value;
    Refresh();
}

void TControlleur::SetPnColor(TColor value) {
    state_.colorPen = value;
    Refresh();
}

namespace {

// systemIndexOf yields -1 or an index from 0 to 30 other than 25, and each of these matches an
// enumerator.
TControlleur::SystemColor systemOf(TColor color) {
    return static_cast<TControlleur::SystemColor>(systemIndexOf(color));
}

// A named system colour becomes the flag plus its index; for example, SysBtnFace gives
// kSystemColorFlag | 15.
TColor withSystem(TColor color, TControlleur::SystemColor system) {
    if (system != TControlleur::NoSystemColor) {
        return kSystemColorFlag | static_cast<TColor>(system);
    }
    // With NoSystemColor, an RGB colour stays as it is, and a system colour becomes its current
    // RGB through formColor and colorOfForm, which drops the flag.
    return systemIndexOf(color) == kNoSystemColor ? color : colorOfForm(formColor(color));
}

}  // namespace

QColor TControlleur::formColorLeft() const {
    return formColor(state_.colorLeft);
}
QColor TControlleur::formColorRight() const {
    return formColor(state_.colorRight);
}
QColor TControlleur::formColorPen() const {
    return formColor(state_.colorPen);
}
// A picked colour is always RGB; the ColorLeftSystem property, applied after it, puts back any
// system colour.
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
    return systemOf(state_.colorLeft);
}
TControlleur::SystemColor TControlleur::systemColorRight() const {
    return systemOf(state_.colorRight);
}
TControlleur::SystemColor TControlleur::systemColorPen() const {
    return systemOf(state_.colorPen);
}
void TControlleur::setSystemColorLeft(SystemColor system) {
    SetClColor(withSystem(state_.colorLeft, system));
}
void TControlleur::setSystemColorRight(SystemColor system) {
    SetCrColor(withSystem(state_.colorRight, system));
}
void TControlleur::setSystemColorPen(SystemColor system) {
    SetPnColor(withSystem(state_.colorPen, system));
}

void TControlleur::FillGradient(const TRect& rect, TColor startColor, TColor endColor,
                                TGradientOrient orient) {
    // When a paint is in progress (paintEvent, or Paint called from paintAtOnce), it draws on that
    // painter.
    if (canvas_.IsBound()) {
        DrawGradient(canvas_, rect, startColor, endColor, orient, width(), height());
        return;
    }
    if (parentWidget() == nullptr) {
        raiseNoParent();
    }
    ParentSurface surface(*this);
    // The painter is null while the parent is hidden or not yet exposed; then nothing is drawn and
    // nothing is raised.
    if (QPainter* painter = surface.painter()) {
        canvas_.Begin(*painter);
        DrawGradient(canvas_, rect, startColor, endColor, orient, width(), height());
        canvas_.End();
    }
}

void TControlleur::Paint() {
    DrawGauge(canvas_, width(), height(), state_);
}

// End clears the painter, so a setter called after this paint cannot draw on a finished painter.
void TControlleur::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    canvas_.Begin(painter);
    Paint();
    canvas_.End();
}

// repaint() paints synchronously through paintEvent. A hidden or parentless control waits for its
// next paint event.
void TControlleur::Refresh() {
    if (parentWidget() != nullptr && isVisible()) {
        repaint();
    }
}

void TControlleur::paintAtOnce() {
    if (parentWidget() == nullptr) {
        raiseNoParent();
    }
    // The surface ends the paint and flushes the patch in its destructor, after canvas_.End, when
    // this scope closes.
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

// This raises EComponentError unless a hook is installed. ControlleurPlugin installs one and keeps
// the page as its Designer group.
void Register() {
    RegisterComponents(QStringLiteral("Supplément"), {&TControlleur::staticMetaObject});
}

}  // namespace lreset
