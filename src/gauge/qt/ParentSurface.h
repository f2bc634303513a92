// SPDX-License-Identifier: MIT
// The patch of a parent widget's surface that a windowless child covers, opened for drawing
// outside a paint event. A Qt child widget owns no pixels: the window's backing store holds what
// the screen shows. This class paints straight into that store, translated to the child's place
// and clipped to the part of the child's bounds that the parent shows, less the siblings stacked
// above the child, then flushes the patch to the screen. The
// drawing does not depend on whether the child is visible; it lasts until the parent next repaints
// that area, as drawing on a parent's device context would.
//
// There is nothing to draw on while the parent or its window is not shown, or not yet exposed
// (right after show()); painter() is then null.
#pragma once

#include <QPainter>
#include <QRegion>

class QBackingStore;
class QWidget;
class QWindow;

namespace lreset {

class ParentSurface {
  public:
    // `child` must have a parent widget.
    explicit ParentSurface(const QWidget& child);
    ~ParentSurface();
    ParentSurface(const ParentSurface&) = delete;
    ParentSurface& operator=(const ParentSurface&) = delete;

    // A painter whose origin is the child's top-left corner, or null.
    QPainter* painter() { return painter_.isActive() ? &painter_ : nullptr; }

  private:
    QBackingStore* store_ = nullptr;
    QWindow* window_ = nullptr;
    QRegion region_;
    QPainter painter_;
};

}  // namespace lreset
