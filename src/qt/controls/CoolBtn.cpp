// SPDX-License-Identifier: MIT
#include "CoolBtn.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "Frame3D.h"

namespace {

// Paints a push button and turns Enter into a click. Each setter stores its value and schedules a
// repaint, and paintEvent draws the face, frames, caption and focus dots, in that order, over the
// widget's rect. channelStep blends one colour channel linearly and rounds to the nearest value:
// start 0, end 255, step 64 gives lround(16320 / 128.0) = lround(127.5) = 128.
int channelStep(int start, int end, int step) {
    return static_cast<int>(
        std::lround(start + (end - start) * step / double{TCoolBtn::kGradientSteps}));
}

}  // namespace

TCoolBtn::TCoolBtn(QWidget* parent) : QPushButton(parent) {}

TCoolBtn::TCoolBtn(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

// update() only schedules a paint, so setting several properties in a row repaints once.
void TCoolBtn::setColorStart(TColor color) {
    colorStart_ = color;
    update();
}

void TCoolBtn::setColorEnd(TColor color) {
    colorEnd_ = color;
    update();
}

void TCoolBtn::setShadowColor(TColor color) {
    shadowColor_ = color;
    update();
}

void TCoolBtn::setColor(TColor color) {
    color_ = color;
    update();
}

void TCoolBtn::setFontColor(TColor color) {
    fontColor_ = color;
    update();
}

void TCoolBtn::setShadowSize(int pixels) {
    shadowSize_ = pixels;
    update();
}

void TCoolBtn::setOptions(CoolOptions options) {
    options_ = options;
    update();
}

bool TCoolBtn::isActiveButton() const {
    // A window remembers its focus widget while it is inactive, which is exactly the "had the
    // focus when the window was last active" part.
    return window()->focusWidget() == this;
}

// QColor(r, g, b) is opaque, so any alpha in start or end is dropped.
QColor TCoolBtn::gradientColor(const QColor& start, const QColor& end, int step) {
    return QColor(channelStep(start.red(), end.red(), step),
                  channelStep(start.green(), end.green(), step),
                  channelStep(start.blue(), end.blue(), step));
}

void TCoolBtn::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintFace(painter);

    QRect edge = rect();
    const bool active = isActiveButton();
    // The window-frame border takes the outermost pixel, so the 3-D edges below are drawn one
    // pixel further in.
    if (active) {
        drawFrame3D(painter, edge, toQColor(clWindowFrame), toQColor(clWindowFrame));
        edge.adjust(1, 1, -1, -1);
    }
    // Pressed gets a single sunken edge; otherwise two raised edges, the inner one a further pixel
    // inside.
    if (isDown()) {
        drawFrame3D(painter, edge, toQColor(cl3DDkShadow), toQColor(cl3DLight));
    } else {
        drawFrame3D(painter, edge, toQColor(cl3DLight), toQColor(cl3DDkShadow));
        drawFrame3D(painter, edge.adjusted(1, 1, -1, -1), toQColor(clBtnHighlight),
                    toQColor(clBtnShadow));
    }

    paintCaption(painter);
    // Active alone is also true in an inactive window; hasFocus adds that the window itself is
    // active.
    if (active && hasFocus()) {
        paintFocusRect(painter);
    }
}

void TCoolBtn::paintFace(QPainter& painter) const {
    if (!(options_ & ocPaintGradiently)) {
        painter.fillRect(rect(), toQColor(color_));
        return;
    }
    const QColor start = toQColor(colorStart_);
    const QColor end = toQColor(colorEnd_);
    const int w = width();
    for (int step = 0; step < kGradientSteps; ++step) {
        // Integer strip bounds tile the width exactly; when the button is narrower than
        // kGradientSteps some strips are empty and skipped, e.g. w = 64 gives step 0 the range
        // 0..0 and step 1 the range 0..1.
        const int left = step * w / kGradientSteps;
        const int right = (step + 1) * w / kGradientSteps;
        if (right > left) {
            painter.fillRect(QRect(left, 0, right - left, height()),
                             gradientColor(start, end, step));
        }
    }
}

void TCoolBtn::paintCaption(QPainter& painter) const {
    // Both passes draw the text only, never a box behind it, on every button: the caption
    // always stands straight on the face.
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    const auto pass = [&](int dx, int dy, TColor color) {
        painter.setPen(toQColor(color));
        painter.drawText(rect().translated(dx, dy), flags, text());
    };
    painter.setFont(font());
    if (!isEnabled()) {
        pass(1, 1, clBtnHighlight);
        pass(0, 0, clBtnShadow);
        return;
    }
    // Pressing shifts both passes one pixel right and down; with shadowSize_ 1 and not pressed the
    // shadow is at (0,0) and the text at (1,1).
    const int pressed = isDown() ? 1 : 0;
    pass(pressed, pressed, shadowColor_);
    pass(pressed + shadowSize_, pressed + 1, fontColor_);
}

void TCoolBtn::paintFocusRect(QPainter& painter) const {
    // Every other pixel along the rectangle, inverted, as the Windows focus rectangle is.
    const QRect r = rect().adjusted(4, 4, -4, -4);
    if (r.isEmpty()) {
        return;
    }
    QPolygon dots;
    const auto dot = [&](int x, int y) {
        // The parity of x + y puts the dots on one checkerboard colour, so the corners line up
        // between edges.
        if ((x + y) % 2 == 0) {
            dots << QPoint(x, y);
        }
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        // A one-row or one-column rect would otherwise list the same pixels twice, and under XOR a
        // second draw can turn a pixel back.
        if (r.bottom() != r.top()) {
            dot(x, r.bottom());
        }
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left()) {
            dot(r.right(), y);
        }
    }
    painter.save();
    // XOR with white inverts whatever lies below; pen width 0 is a cosmetic one-pixel pen.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPoints(dots);
    painter.restore();
}

void TCoolBtn::keyPressEvent(QKeyEvent* event) {
    // A focused Windows button is pressed by Enter as well as by the space bar.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is ignored so keypad Enter counts, while Shift, Ctrl or Alt with Enter go to
    // QPushButton's own handling.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
