// SPDX-License-Identifier: MIT
#include "ParentSurface.h"

#include <QBackingStore>
#include <QWidget>
#include <QWindow>

namespace lreset {
namespace {

// The part of `child`'s bounds, in its parent's coordinates, that the window shows: cut by the
// edges of every widget it lies in (a scroll area's viewport, say), less every widget stacked
// above it or above one of those, which own their pixels as child windows own theirs. The
// child's geometry is kept while it is hidden, so its place is known either way.
QRegion shownArea(const QWidget& child) {
    const QWidget* parent = child.parentWidget();
    QRegion area(child.geometry());
    for (const QWidget* inner = &child; !inner->isWindow() && inner->parentWidget() != nullptr;
         inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        const QPoint origin = outer == parent ? QPoint() : -parent->mapTo(outer, QPoint());
        area &= QRect(origin, outer->size());
        bool above = false;
        for (const QObject* sibling : outer->children()) {
            if (sibling == inner) {
                above = true;
            } else if (const auto* widget = qobject_cast<const QWidget*>(sibling);
                       above && widget != nullptr && widget->isVisible() && !widget->isWindow()) {
                area -= widget->geometry().translated(origin);
            }
        }
    }
    return area;
}

}  // namespace

ParentSurface::ParentSurface(const QWidget& child) {
    const QWidget* parent = child.parentWidget();
    if (parent == nullptr || !parent->isVisible()) {
        return;
    }
    const QWidget* top = parent->window();
    QBackingStore* store = top->backingStore();
    QWindow* window = top->windowHandle();
    // Until the window is exposed (just shown, say) its store has no pixels to paint on; the
    // first paint event draws the control as it then stands.
    if (store == nullptr || window == nullptr || !window->isExposed() || store->size().isEmpty()) {
        return;
    }
    const QRegion inParent = shownArea(child);
    const QPoint parentOrigin = parent->mapTo(top, QPoint(0, 0));
    const QRegion target = inParent.translated(parentOrigin);
    if (target.isEmpty()) {
        return;
    }
    store_ = store;
    window_ = window;
    region_ = target;
    store_->beginPaint(region_);
    QPaintDevice* device = store_->paintDevice();
    if (device == nullptr || device->paintEngine() == nullptr || !painter_.begin(device)) {
        store_->endPaint();
        store_ = nullptr;
        return;
    }
    painter_.setClipRegion(target);
    painter_.translate(parentOrigin + child.pos());
}

ParentSurface::~ParentSurface() {
    if (store_ == nullptr) {
        return;
    }
    if (painter_.isActive()) {
        painter_.end();
    }
    store_->endPaint();
    store_->flush(region_, window_);
}

}  // namespace lreset
