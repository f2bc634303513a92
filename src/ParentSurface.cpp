/*
 * Paints over a child widget's place straight into its top-level window's backing store. The
 * constructor opens a paint on the part of the child inside its visible parent, in top-level
 * coordinates, with a painter clipped to that part and moved to the child's origin; the destructor
 * ends that paint and flushes the region to the window. Each early return leaves no paint open.
 */
#include "ParentSurface.h"

#include <QBackingStore>
#include <QWidget>
#include <QWindow>

namespace lreset {

ParentSurface::ParentSurface(const QWidget& child) {
    const QWidget* parent = child.parentWidget();
    if (parent == nullptr || !parent->isVisible()) {
        return;
    }
    const QWidget* top = parent->window();
    QBackingStore* store = top->backingStore();
    QWindow* window = top->windowHandle();
    if (store == nullptr || window == nullptr) {
        return;
    }
    // The child's geometry is kept while it is hidden, so its place is known either way.
    const QPoint parentOrigin = parent->mapTo(top, QPoint(0, 0));
    const QRect inParent = child.geometry() & parent->rect();
    const QRect target = inParent.translated(parentOrigin);
    if (target.isEmpty()) {
        return;
    }
    store_ = store;
    window_ = window;
    region_ = QRegion(target);
    store_->beginPaint(region_);
    // If the painter cannot start, the opened paint is closed again and store_ cleared, so the
    // destructor does nothing.
    if (!painter_.begin(store_->paintDevice())) {
        store_->endPaint();
        store_ = nullptr;
        return;
    }
    painter_.setClipRect(target);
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
