#pragma once
// A cell of the grid table: a clipping layout of a fixed size with a margin
// on each side, which remembers its edges in its parent's space whenever it
// is positioned. Its footprint in the grid is its size plus both margins.
#include <string>

#include "ui/Layout.h"

namespace ge::ui {

class ZVKTableCell : public Layout {
public:
    // bottomLeftMargin: width to the left, height below; topRightMargin:
    // width to the right, height above. Null when init fails.
    static ZVKTableCell* create(const std::string& name, const Size& size, const Size& bottomLeftMargin,
                                const Size& topRightMargin);

    virtual bool init(const std::string& name, const Size& size, const Size& bottomLeftMargin,
                      const Size& topRightMargin);
    using Layout::init;

    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override { setPosition(Vec2(x, y)); }

    const std::string& getCellName() const { return _cellName; }
    const Size& getBottomLeftMargin() const { return _bottomLeftMargin; }
    const Size& getTopRightMargin() const { return _topRightMargin; }
    // The cell's corners in its parent's space as of the last setPosition.
    const Vec2& getBottomLeftPoint() const { return _bottomLeftPoint; }
    const Vec2& getTopRightPoint() const { return _topRightPoint; }

protected:
    ZVKTableCell() = default;

    std::string _cellName;
    Size _bottomLeftMargin;
    Size _topRightMargin;
    Vec2 _bottomLeftPoint;
    Vec2 _topRightPoint;
};

}  // namespace ge::ui
