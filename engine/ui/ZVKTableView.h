#pragma once
// A grid of cells on the scroll view. Three sources give the row count, the
// column count and the cell at each position; a reload asks them, lays the
// cells out row by row from the table's top-left corner, sizes the content
// to fit them and reports the cells' visibility values. Cells are reused:
// every reload offers the cell source the cell it gave last time at the same
// position, and the grid keeps every cell it has been given, also those of
// rows and columns that a later reload no longer shows.
#include <functional>
#include <vector>

#include "base/RefPtr.h"
#include "ui/ZVKScrollView.h"
#include "ui/ZVKTableCell.h"

namespace ge::ui {

class ZVKTableView : public ZVKScrollView {
public:
    using CountSource = std::function<int(ZVKTableView*)>;
    // (table, the cell last given at this position or null, row, column): the
    // cell to show there; null leaves the position empty.
    using CellSource = std::function<ZVKTableCell*(ZVKTableView*, ZVKTableCell*, int, int)>;

    // A new autoreleased table with the drag axis lock on, or null.
    static ZVKTableView* create();

    std::string getDescription() const override { return "ZVKTableView"; }
    bool init() override;

    void setDataSource(const CountSource& rows, const CountSource& columns, const CellSource& cells);
    void reloadData();
    // Scrolls the cell of the last reload to the centre; positions outside
    // that reload, or left empty, change nothing.
    void centerOnCell(int row, int column);
    int getRowCount() const { return _rowCount; }
    int getColumnCount() const { return _columnCount; }
    // The grid's cell at a position of the last reload, or null (also for
    // any other position).
    ZVKTableCell* getCell(int row, int column) const;

    // The content is sized by the cells and anchored at the top-left.
    void setInnerContainerSize(const Size& size) override;
    void setAnchorCorner(int corner) override;
    // Values are reported for the grid's cells only, after a reload.
    void setChildVisibilityCallback(const ChildVisibilityCallback& callback) override;
    void updateChildrenVisibility() override;
    void onChildVisibility(ZVKScrollView* view, Node* cell, float horizontal, float vertical);

protected:
    ZVKTableView() = default;

    // Asks the cell source for every position and sizes the content.
    void rebuildCells();
    void layoutCells();

    enum LayoutCorner { BOTTOM_LEFT_CORNER = 0, BOTTOM_RIGHT_CORNER = 1, TOP_LEFT_CORNER = 2, TOP_RIGHT_CORNER = 3 };

    CountSource _rowsSource;
    CountSource _columnsSource;
    CellSource _cellSource;
    int _layoutCorner = TOP_LEFT_CORNER;
    std::vector<std::vector<RefPtr<ZVKTableCell>>> _cells;
    ChildVisibilityCallback _userVisibilityCallback;
    int _rowCount = 0;
    int _columnCount = 0;
    bool _loaded = false;
};

}  // namespace ge::ui
