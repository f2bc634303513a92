// SPDX-License-Identifier: MIT
#include "DcCanvas.h"

#include <algorithm>

namespace lreset {

void DcCanvas::Begin(HDC dc) {
    dc_ = dc;
    saved_ = SaveDC(dc);
}

void DcCanvas::End() {
    if (dc_ != nullptr) {
        RestoreDC(dc_, saved_);
    }
    dc_ = nullptr;
}

TRect DcCanvas::VisibleBounds() const {
    RECT box{};
    if (dc_ == nullptr || GetClipBox(dc_, &box) <= NULLREGION) {
        return {};
    }
    return {box.left, box.top, box.right, box.bottom};
}

TColor DcCanvas::Resolve(TColor color) const {
    return static_cast<TColor>(colorRef(color));
}

void DcCanvas::Rectangle(const TRect& rect) {
    if (dc_ == nullptr) {
        return;
    }
    // An inside-frame pen thickens the outline inwards, as the canvas promises; a pen of width
    // 0 or 1 is the one-pixel line.
    HPEN pen = PenStyle() == Style::kSolid
                   ? CreatePen(PS_INSIDEFRAME, std::max(PenWidth(), 1), colorRef(PenColor()))
                   : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = BrushStyle() == Style::kSolid ? CreateSolidBrush(colorRef(BrushColor()))
                                                 : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    const HGDIOBJ oldPen = SelectObject(dc_, pen);
    const HGDIOBJ oldBrush = SelectObject(dc_, brush);
    ::Rectangle(dc_, rect.Left, rect.Top, rect.Right, rect.Bottom);
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    // Stock objects need no deleting, and DeleteObject ignores them.
    DeleteObject(brush);
    DeleteObject(pen);
}

void DcCanvas::FillArea(const TRect& area, TColor color) {
    const RECT rect{area.Left, area.Top, area.Right, area.Bottom};
    SetDCBrushColor(dc_, colorRef(color));
    ::FillRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace lreset
