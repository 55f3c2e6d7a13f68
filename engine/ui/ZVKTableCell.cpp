/*
 * Sets up a clipping cell with its name, size and margins, and stores its corners on each
 * setPosition, so a later change of size or anchor does not reach them until the cell is
 * positioned again.
 */
#include "ui/ZVKTableCell.h"

#include "ui/Autoreleased.h"

namespace ge::ui {

ZVKTableCell* ZVKTableCell::create(const std::string& name, const Size& size, const Size& bottomLeftMargin,
                                   const Size& topRightMargin) {
    auto* cell = new ZVKTableCell();
    return autoreleasedOrNull(cell, cell->init(name, size, bottomLeftMargin, topRightMargin));
}

bool ZVKTableCell::init(const std::string& name, const Size& size, const Size& bottomLeftMargin,
                        const Size& topRightMargin) {
    if (!Layout::init()) return false;
    _cellName = name;
    setContentSize(size);
    setCascadeOpacityEnabled(true);
    setClippingEnabled(true);
    _bottomLeftMargin = bottomLeftMargin;
    _topRightMargin = topRightMargin;
    return true;
}

void ZVKTableCell::setPosition(const Vec2& position) {
    // Comes first, or the corners would be taken from the previous position.
    Layout::setPosition(position);
    _bottomLeftPoint = Vec2(getLeftBoundary(), getBottomBoundary());
    _topRightPoint = Vec2(getRightBoundary(), getTopBoundary());
}

}  // namespace ge::ui
