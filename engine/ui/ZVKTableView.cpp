/*
 * Turns caller-supplied sources into a grid of cells inside a scroll view's content and keeps
 * those cells between reloads. A reload detaches the children, asks for both counts and then for
 * the cell at each position, and sets the content size from the cells' footprints. Positions are
 * worked out only after that, since layout measures from the edges of the finished content. The
 * sources must be set before the reload that is to use them. Visibility reports are held back
 * until layout is done and reach the user's callback through a forwarder that names the table as
 * sender.
 */
#include "ui/ZVKTableView.h"

#include <algorithm>

#include "base/Log.h"
#include "math/AffineTransform.h"
#include "ui/Autoreleased.h"

namespace ge::ui {

namespace {

// A cell's footprint: its size plus both margins.
Size footprint(const ZVKTableCell* cell) {
    const Size size = cell->getContentSize();
    const Size& low = cell->getBottomLeftMargin();
    const Size& high = cell->getTopRightMargin();
    return Size(size.width + low.width + high.width, size.height + low.height + high.height);
}

}  // namespace

ZVKTableView* ZVKTableView::create() {
    auto* table = new ZVKTableView();
    return autoreleasedOrNull(table, table->init());
}

bool ZVKTableView::init() {
    if (!ZVKScrollView::init()) return false;
    setDragAxisLock(true);
    return true;
}

void ZVKTableView::setDataSource(const CountSource& rows, const CountSource& columns, const CellSource& cells) {
    _rowsSource = rows;
    _columnsSource = columns;
    _cellSource = cells;
}

// Ignored, because the cells decide the content size. rebuildCells calls the base class version by
// its qualified name to get past this override.
void ZVKTableView::setInnerContainerSize(const Size& /*size*/) {}

void ZVKTableView::setAnchorCorner(int /*corner*/) {}

ZVKTableCell* ZVKTableView::getCell(int row, int column) const {
    // The counts are tested first because _cells can be larger than the last reload and still hold
    // cells that are no longer shown. The size tests below cover a reload in progress, when the
    // counts are new but the grid has not yet grown to them.
    if (row < 0 || row >= _rowCount || column < 0 || column >= _columnCount) return nullptr;
    if (static_cast<size_t>(row) >= _cells.size()) return nullptr;
    const auto& cells = _cells[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].get() : nullptr;
}

void ZVKTableView::centerOnCell(int row, int column) {
    if (ZVKTableCell* cell = getCell(row, column)) scrollToCenterChild(cell);
}

// ---------------------------------------------------------------------------
// Reloading

void ZVKTableView::reloadData() {
    // Cleared first, so that a visibility update set off by the steps below reports nothing while
    // cells are detached or unplaced. The cells outlive removeAllChildren because _cells holds its
    // own references.
    _loaded = false;
    removeAllChildren();
    auto count = [this](const CountSource& source, const char* what) {
        if (!source) {
            log("ZVKTableView: no %s source; the table shows no %s", what, what);
            return 0;
        }
        // A negative count is taken as 0, so a source that answers -1 gives an empty table.
        return std::max(source(this), 0);
    };
    _rowCount = count(_rowsSource, "rows");
    _columnCount = count(_columnsSource, "columns");
    rebuildCells();
    layoutCells();
    _loaded = true;
    updateChildrenVisibility();
}

void ZVKTableView::rebuildCells() {
    if (_rowCount > 0 && _columnCount > 0 && !_cellSource) {
        log("ZVKTableView: no cell source; every position stays empty");
    }
    float width = 0.0f, height = 0.0f;
    for (int i = 0; i < _rowCount; ++i) {
        // Rows are added here but not removed. After reloads of 5 and then 3 rows, _cells still
        // has 5, and a later reload of 5 offers the old cells of rows 3 and 4 for reuse.
        if (_cells.size() <= static_cast<size_t>(i)) _cells.emplace_back();
        auto& row = _cells[static_cast<size_t>(i)];
        float rowWidth = 0.0f, rowHeight = 0.0f;
        for (int j = 0; j < _columnCount; ++j) {
            const size_t column = static_cast<size_t>(j);
            ZVKTableCell* reusable = column < row.size() ? row[column].get() : nullptr;
            ZVKTableCell* cell = _cellSource ? _cellSource(this, reusable, i, j) : nullptr;
            if (!cell && _cellSource) {
                log("ZVKTableView: the cell source gave no cell for row %d, column %d; the position stays empty", i, j);
            }
            // Columns are visited in order and the row grows by one at a time, so an appended
            // entry lands exactly at this column. A null is stored too, which keeps later columns
            // at their own index. A changed answer replaces the old cell and drops the grid's
            // reference to it.
            if (column >= row.size()) {
                row.emplace_back(cell);
            } else if (cell != reusable) {
                row[column] = cell;
            }
            if (!cell) continue;
            const Size size = footprint(cell);
            rowWidth += size.width;
            if (rowHeight == 0.0f) rowHeight = size.height;
        }
        width = rowWidth;
        height += rowHeight;
    }
    ZVKScrollView::setInnerContainerSize(Size(width, height));
}

// Here x and y are distances from the starting corner, so for right and top corners they are
// subtracted from the content size. Starting at the top with content 200 high and cells 40 high
// without margins, row 1 has y = 40 and its cells sit at 200 - (40 + 40) = 120. This relies on
// rebuildCells having set the content size.
void ZVKTableView::layoutCells() {
    const Size inner = getInnerContainerSize();
    const bool fromRight = _layoutCorner == BOTTOM_RIGHT_CORNER || _layoutCorner == TOP_RIGHT_CORNER;
    const bool fromTop = _layoutCorner == TOP_LEFT_CORNER || _layoutCorner == TOP_RIGHT_CORNER;
    float y = 0.0f;
    for (int i = 0; i < _rowCount; ++i) {
        float x = 0.0f;
        float advance = 0.0f;
        for (int j = 0; j < _columnCount; ++j) {
            ZVKTableCell* cell = getCell(i, j);
            // An empty position takes no room: the next cell of the row moves up into its place.
            if (!cell) continue;
            const Size size = cell->getContentSize();
            const Size& low = cell->getBottomLeftMargin();
            const float cellX = fromRight ? inner.width - (x + size.width + low.width) : x + low.width;
            const float cellY = fromTop ? inner.height - (y + size.height + low.height) : y + low.height;
            cell->setPosition(Vec2(cellX, cellY));
            addChild(cell);
            x += footprint(cell).width;
            advance = footprint(cell).height;
        }
        y += advance;
    }
}

// ---------------------------------------------------------------------------
// Visibility values

void ZVKTableView::setChildVisibilityCallback(const ChildVisibilityCallback& callback) {
    _userVisibilityCallback = callback;
    // The forwarder is installed once, with the first callback; later callbacks only replace
    // _userVisibilityCallback. Passing null removes the forwarder too, and
    // updateChildrenVisibility then returns early.
    if (callback && !_childVisibilityCallback) {
        ZVKScrollView::setChildVisibilityCallback(
            [this](ZVKScrollView* view, Node* cell, float h, float v) { onChildVisibility(view, cell, h, v); });
    } else if (!callback) {
        ZVKScrollView::setChildVisibilityCallback(nullptr);
    }
}

void ZVKTableView::onChildVisibility(ZVKScrollView* /*view*/, Node* cell, float horizontal, float vertical) {
    if (_userVisibilityCallback) _userVisibilityCallback(this, cell, horizontal, vertical);
}

void ZVKTableView::updateChildrenVisibility() {
    if (!_loaded || !_childVisibilityCallback || _rowCount == 0) return;
    // Every shown cell is in the content: one transform takes its points
    // into the table's space.
    const Mat4 contentToTable = getContentToViewTransform();
    auto toTable = [&](const Vec2& p) { return PointApplyTransform(p, contentToTable); };
    for (int i = 0; i < _rowCount; ++i) {
        for (int j = 0; j < _columnCount; ++j) {
            ZVKTableCell* cell = getCell(i, j);
            if (!cell || !cell->getParent()) continue;
            // The ready-made transform fits only direct children of the inner container. A cell
            // under another parent is taken through world space instead.
            if (cell->getParent() == _innerContainer) {
                reportChildVisibility(cell, toTable(cell->getBottomLeftPoint()), toTable(cell->getTopRightPoint()));
            } else {
                Node* parent = cell->getParent();
                reportChildVisibility(cell, convertToNodeSpace(parent->convertToWorldSpace(cell->getBottomLeftPoint())),
                                      convertToNodeSpace(parent->convertToWorldSpace(cell->getTopRightPoint())));
            }
        }
    }
}

}  // namespace ge::ui
