// The grid table: cell positions and the content size from the cells'
// footprints, reuse of cells across reloads, what a reload does with
// missing sources, empty positions and no rows, centring on a cell, and the
// cells' visibility values.
#include <map>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "ui/ZVKTableView.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::ZVKScrollView;
using ui::ZVKTableCell;
using ui::ZVKTableView;

// A cell that says when it is freed.
class ProbeCell : public ZVKTableCell {
public:
    static ProbeCell* create(const Size& size, int* freed) {
        auto* cell = new ProbeCell();
        cell->init("probe", size, Size::ZERO, Size::ZERO);
        cell->_freed = freed;
        cell->autorelease();
        return cell;
    }
    ~ProbeCell() override {
        if (_freed) ++*_freed;
    }

private:
    int* _freed = nullptr;
};

// A table whose sources read rows, columns and a cell maker from the test.
struct Grid {
    Grid(int r, int c) : rows(r), columns(c) {}

    int rows;
    int columns;
    std::function<ZVKTableCell*(ZVKTableCell*, int, int)> make;
    // (row, column) -> the cell offered for reuse at the last reload.
    std::map<std::pair<int, int>, ZVKTableCell*> offered;

    ZVKTableView* table(const Size& size) {
        ZVKTableView* t = ZVKTableView::create();
        t->setContentSize(size);
        t->setDataSource([this](ZVKTableView*) { return rows; }, [this](ZVKTableView*) { return columns; },
                         [this](ZVKTableView*, ZVKTableCell* reusable, int row, int column) {
                             offered[{row, column}] = reusable;
                             return make(reusable, row, column);
                         });
        return t;
    }
};

using TableViewTest = UITest;

// One row of three 100 x 50 cells with margins (10, 5) on both sides.
TEST_F(TableViewTest, CellsStandInTheirFootprintsFromTheTopLeft) {
    Grid grid(1, 3);
    grid.make = [](ZVKTableCell* reusable, int, int) {
        return reusable ? reusable : ZVKTableCell::create("", Size(100, 50), Size(10, 5), Size(10, 5));
    };
    ZVKTableView* table = grid.table(Size(360, 60));
    table->reloadData();
    EXPECT_EQ(table->getDescription(), "ZVKTableView");
    EXPECT_TRUE(table->getInnerContainerSize().equals(Size(360, 60)));
    const float xs[] = {10, 130, 250};
    for (int j = 0; j < 3; ++j) {
        ZVKTableCell* cell = table->getCell(0, j);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getParent(), table->getInnerContainer());
        EXPECT_TRUE(cell->getPosition().equals(Vec2(xs[j], 5))) << text(cell->getPosition());
        EXPECT_TRUE(cell->getBottomLeftPoint().equals(Vec2(xs[j], 5)));
        EXPECT_TRUE(cell->getTopRightPoint().equals(Vec2(xs[j] + 100, 55)));
        EXPECT_TRUE(cell->isClippingEnabled());
    }

    // Rows stack downwards from the top of a taller content; the content is
    // the last row's width by the sum of the rows' heights.
    grid.rows = 3;
    grid.columns = 2;
    table->setContentSize(Size(100, 100));
    table->reloadData();
    EXPECT_TRUE(table->getInnerContainerSize().equals(Size(240, 180)));
    EXPECT_TRUE(table->getCell(2, 1)->getPosition().equals(Vec2(130, 5))) << text(table->getCell(2, 1)->getPosition());
    EXPECT_TRUE(table->getCell(0, 0)->getPosition().equals(Vec2(10, 125)));
    // The table's content keeps to the top-left: the setters for the size
    // and the corner change nothing.
    table->setInnerContainerSize(Size(1000, 1000));
    table->setAnchorCorner(ZVKScrollView::BOTTOM_RIGHT);
    EXPECT_TRUE(table->getInnerContainerSize().equals(Size(240, 180)));
    table->setContentSize(Size(100, 100));
    EXPECT_TRUE(table->getInnerContainer()->getPosition().equals(Vec2(0, -80)));
}

TEST_F(TableViewTest, ReloadsOfferTheCellsOfEarlierReloadsAgain) {
    int freed = 0;
    Grid grid(2, 3);
    bool replace = false;
    grid.make = [&](ZVKTableCell* reusable, int, int) -> ZVKTableCell* {
        if (reusable && !replace) return reusable;
        return ProbeCell::create(Size(10, 10), &freed);
    };
    ZVKTableView* table = grid.table(Size(30, 20));
    table->reloadData();
    std::map<std::pair<int, int>, ZVKTableCell*> first;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) first[{i, j}] = table->getCell(i, j);
    EXPECT_EQ(grid.offered[std::make_pair(1, 2)], nullptr);

    // Fewer rows and columns: only they are shown, the others are kept.
    grid.rows = 1;
    grid.columns = 2;
    table->reloadData();
    EXPECT_EQ(table->getChildrenCount(), 2);
    EXPECT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(table->getCell(1, 2), nullptr);
    EXPECT_EQ(grid.offered[std::make_pair(0, 1)], first[std::make_pair(0, 1)]);

    // Back to the first counts: the dropped cells are offered again.
    grid.offered.clear();
    grid.rows = 2;
    grid.columns = 3;
    table->reloadData();
    EXPECT_EQ(table->getChildrenCount(), 6);
    EXPECT_EQ(grid.offered.size(), 6u);
    for (const auto& [position, cell] : grid.offered) EXPECT_EQ(cell, first[position]);
    EXPECT_EQ(freed, 0);

    // A source that makes new cells frees the old ones it replaces.
    const RefPtr<ZVKTableView> keep(table);
    replace = true;
    table->reloadData();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(freed, 6);
    EXPECT_NE(table->getCell(0, 0), first[std::make_pair(0, 0)]);
}

TEST_F(TableViewTest, EmptyTablesAndEmptyPositions) {
    // No rows: nothing shown, the content as large as the view.
    Grid grid(0, 4);
    grid.make = [](ZVKTableCell*, int, int) { return ZVKTableCell::create("", Size(10, 10), Size(), Size()); };
    ZVKTableView* table = grid.table(Size(50, 40));
    table->reloadData();
    EXPECT_EQ(table->getChildrenCount(), 0);
    EXPECT_TRUE(table->getInnerContainerSize().equals(Size(50, 40)));

    // A negative count is none.
    grid.rows = -3;
    table->reloadData();
    EXPECT_EQ(table->getRowCount(), 0);

    // A position without a cell stays empty, takes no room, and is logged.
    grid.rows = 1;
    grid.columns = 3;
    grid.make = [](ZVKTableCell*, int, int column) -> ZVKTableCell* {
        return column == 1 ? nullptr : ZVKTableCell::create("", Size(10, 10), Size(), Size());
    };
    testing::internal::CaptureStdout();
    table->reloadData();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("row 0, column 1"), std::string::npos) << out;
    EXPECT_EQ(table->getChildrenCount(), 2);
    EXPECT_EQ(table->getCell(0, 1), nullptr);
    EXPECT_TRUE(table->getCell(0, 2)->getPosition().equals(Vec2(10, 30)));
    table->centerOnCell(0, 1);

    // Without sources there is nothing to show.
    ZVKTableView* bare = ZVKTableView::create();
    bare->setContentSize(Size(50, 40));
    testing::internal::CaptureStdout();
    bare->reloadData();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no rows source"), std::string::npos);
    EXPECT_EQ(bare->getChildrenCount(), 0);
}

TEST_F(TableViewTest, CentringOnACellScrollsOnlyForCellsOfTheLastReload) {
    Grid grid(10, 1);
    grid.make = [](ZVKTableCell* reusable, int, int) {
        return reusable ? reusable : ZVKTableCell::create("", Size(100, 50), Size(), Size());
    };
    ZVKTableView* table = grid.table(Size(100, 100));
    table->reloadData();
    EXPECT_TRUE(table->getInnerContainer()->getPosition().equals(Vec2(0, -400)));
    // Row 4 spans 250..300 of the 500 points of content.
    table->centerOnCell(4, 0);
    EXPECT_TRUE(table->getInnerContainer()->getPosition().equals(Vec2(0, -225)))
        << text(table->getInnerContainer()->getPosition());
    const std::pair<int, int> outside[] = {{10, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [row, column] : outside) {
        table->centerOnCell(row, column);
        EXPECT_TRUE(table->getInnerContainer()->getPosition().equals(Vec2(0, -225)));
    }
}

TEST_F(TableViewTest, VisibilityValuesReachTheUserForGridCellsAfterAReload) {
    Grid grid(3, 1);
    grid.make = [](ZVKTableCell* reusable, int, int) {
        return reusable ? reusable : ZVKTableCell::create("", Size(100, 50), Size(), Size());
    };
    ZVKTableView* table = grid.table(Size(100, 100));
    std::map<Node*, Vec2> values;
    table->setChildVisibilityCallback([&](ZVKScrollView* sender, Node* cell, float h, float v) {
        EXPECT_EQ(sender, table);
        values[cell] = Vec2(h, v);
    });
    table->addChild(Node::create());  // not a grid cell
    table->updateChildrenVisibility();
    EXPECT_TRUE(values.empty());  // nothing before the first reload

    table->reloadData();
    ASSERT_EQ(values.size(), 3u);
    // Rows at 50..100, 0..50 and -50..0 of the 100-point view.
    const float vertical[] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        const Vec2 value = values[table->getCell(i, 0)];
        EXPECT_FLOAT_EQ(value.x, 0.0f);
        EXPECT_FLOAT_EQ(value.y, vertical[i])
            << i;
    }

    // An empty callback stops the values.
    values.clear();
    table->setChildVisibilityCallback(nullptr);
    table->updateChildrenVisibility();
    EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace ge::test
