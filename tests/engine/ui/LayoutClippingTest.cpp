// Clipping layouts read back from the surface: children cut at the layout's
// rectangle by the stencil or the scissor box, nested containers (a cell in
// a table in a scroll view) showing only where all overlap, nesting deeper
// than the stencil bits, clipped layouts that cannot show drawing nothing,
// and a solid background.
#include <string>

#include "scene/LayerColor.h"
#include "scene/StencilLayer.h"
#include "ui/Layout.h"
#include "ui/ZVKScrollView.h"
#include "ui/ZVKTableView.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Layout;
using ui::ZVKScrollView;
using ui::ZVKTableCell;
using ui::ZVKTableView;
using Clip = Layout::ClippingType;

constexpr float kSurface = 64;  // the test surface, square

// Green over the whole surface, wherever its parent stands.
LayerColor* greenEverywhere(Node* parent) {
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 3 * kSurface, 3 * kSurface);
    layer->setPosition(parent->convertToNodeSpace(Vec2(-kSurface, -kSurface)));
    parent->addChild(layer);
    return layer;
}

Layout* clippingLayout(const Rect& r, Clip type) {
    Layout* layout = Layout::create();
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    layout->setContentSize(r.size);
    layout->setPosition(r.origin);
    return layout;
}

const char* name(Clip type) { return type == Clip::STENCIL ? "stencil" : "scissor"; }

void expectStencilAndScissorOff() {
    EXPECT_FALSE(gl().IsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(gl().IsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(StencilLayer::getCurrentLayer(), -1);
}

using LayoutClippingTest = UITest;

TEST_F(LayoutClippingTest, AChildIsCutAtTheLayoutsRectangleAndItsNewSize) {
    for (Clip type : {Clip::STENCIL, Clip::SCISSOR}) {
        SCOPED_TRACE(name(type));
        Layout* layout = clippingLayout(Rect(16, 16, 32, 32), type);
        greenEverywhere(layout);
        scene->addChild(layout);
        pass();
        EXPECT_EQ(pixelAt(16, 16), kGreen);
        EXPECT_EQ(pixelAt(47, 47), kGreen);
        EXPECT_EQ(pixelAt(15, 32), kBlack);
        EXPECT_EQ(pixelAt(48, 32), kBlack);
        EXPECT_EQ(pixelAt(32, 48), kBlack);
        expectStencilAndScissorOff();

        layout->setContentSize(Size(8, 40));
        EXPECT_EQ(drawnPixel(23, 32), kGreen);
        EXPECT_EQ(pixelAt(24, 32), kBlack);
        EXPECT_EQ(pixelAt(20, 55), kGreen);
        layout->removeFromParent();
    }
}

// A scroll view over 4..44, a table in its content over 20..60, and in the
// table one cell of the table's size with green content over everything:
// green shows only over 20..44.
TEST_F(LayoutClippingTest, ACellInATableInAScrollViewShowsOnlyWhereAllOverlap) {
    struct Case {
        const char* name;
        Clip view, table, cell;
    };
    const Case cases[] = {
        {"stencil", Clip::STENCIL, Clip::STENCIL, Clip::STENCIL},
        {"scissor", Clip::SCISSOR, Clip::SCISSOR, Clip::SCISSOR},
        {"mixed", Clip::STENCIL, Clip::SCISSOR, Clip::STENCIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVKScrollView* view = ZVKScrollView::create();
        view->setClippingType(c.view);
        view->setContentSize(Size(40, 40));
        view->setPosition(Vec2(24, 24));
        ZVKTableView* table = ZVKTableView::create();
        table->setClippingType(c.table);
        table->setContentSize(Size(40, 40));
        table->setPosition(Vec2(36, 36));
        table->setDataSource([](ZVKTableView*) { return 1; }, [](ZVKTableView*) { return 1; },
                             [&](ZVKTableView*, ZVKTableCell*, int, int) {
                                 ZVKTableCell* cell = ZVKTableCell::create("", Size(40, 40), Size(), Size());
                                 cell->setClippingType(c.cell);
                                 return cell;
                             });
        table->reloadData();
        view->addChild(table);
        scene->addChild(view);
        pass();
        greenEverywhere(table->getCell(0, 0));
        // Drawn in the view after the table, right of the view: the view's
        // clipping is back once the table's ends.
        LayerColor* after = LayerColor::create(Color4B(255, 0, 0, 255), 20, kSurface);
        after->setPosition(view->getInnerContainer()->convertToNodeSpace(Vec2(44, 0)));
        view->addChild(after, 1);
        pass();

        EXPECT_EQ(pixelAt(21, 21), kGreen);
        EXPECT_EQ(pixelAt(43, 43), kGreen);
        EXPECT_EQ(pixelAt(10, 30), kBlack);  // in the view, left of the table
        EXPECT_EQ(pixelAt(30, 10), kBlack);  // in the view, below the table
        EXPECT_EQ(pixelAt(50, 30), kBlack);  // in the table, right of the view
        EXPECT_EQ(pixelAt(30, 50), kBlack);  // in the table, above the view
        EXPECT_EQ(pixelAt(50, 10), kBlack);  // the layer drawn after the table
        expectStencilAndScissorOff();
        view->removeFromParent();
    }
}

// Layouts nested deeper than the stencil has bits draw their content without
// their own clipping (still inside the outer ones) and say so once.
TEST_F(LayoutClippingTest, NestingDeeperThanTheStencilBitsDrawsUnclippedAndLogsOnce) {
    GLint bits = 0;
    gl().GetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GT(bits, 0);
    Node* parent = scene;
    Layout* deepest = nullptr;
    for (int level = 0; level <= bits; ++level) {
        const bool last = level == bits;
        // The outermost clips to the left 48 columns, the deepest to a corner.
        const Rect r = level == 0 ? Rect(0, 0, 48, kHeight) : last ? Rect(0, 0, 8, 8) : Rect(0, 0, kWidth, kHeight);
        Layout* layout = clippingLayout(r, Clip::STENCIL);
        parent->addChild(layout);
        parent = deepest = layout;
    }
    greenEverywhere(deepest);
    // Drawn after the layouts: the colour mask must be back.
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 4, 4), 1);
    scene->getChildren().back()->setPosition(Vec2(60, 0));

    testing::internal::CaptureStdout();
    pass();
    pass();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "stencil bits"), 1u) << out;
    EXPECT_NE(out.find("Layout"), std::string::npos) << out;

    EXPECT_EQ(pixelAt(4, 4), kGreen);
    EXPECT_EQ(pixelAt(32, 32), kGreen);  // outside the deepest layout
    EXPECT_EQ(pixelAt(56, 32), kBlack);  // outside the outermost
    EXPECT_EQ(pixelAt(62, 2), kRed);
    expectStencilAndScissorOff();
}

// Nothing that a clipping layout holds can show when its rectangle is off
// the screen or outside the clipping layout around it: nothing is drawn.
TEST_F(LayoutClippingTest, ClippedLayoutsThatCannotShowDrawNothing) {
    for (Clip type : {Clip::STENCIL, Clip::SCISSOR}) {
        SCOPED_TRACE(name(type));
        Layout* offScreen = clippingLayout(Rect(70, 10, 20, 20), type);
        greenEverywhere(offScreen);
        scene->addChild(offScreen);
        pass();
        EXPECT_EQ(renderer->getDrawnBatches(), 0);
        offScreen->setPosition(Vec2(40, 10));
        pass();
        EXPECT_GT(renderer->getDrawnBatches(), 0);
        EXPECT_EQ(pixelAt(50, 20), kGreen);
        offScreen->removeFromParent();

        // Inside a layout over the left half, one on the right half costs
        // nothing more than none at all.
        Layout* outer = clippingLayout(Rect(0, 0, 32, 64), type);
        greenEverywhere(outer);
        scene->addChild(outer);
        pass();
        const int64_t alone = renderer->getDrawnBatches();
        Layout* inner = clippingLayout(Rect(40, 10, 20, 20), type);
        greenEverywhere(inner);
        outer->addChild(inner);
        pass();
        EXPECT_EQ(renderer->getDrawnBatches(), alone);
        EXPECT_EQ(pixelAt(50, 20), kBlack);
        // Moved half inside, it draws again, cut by both.
        inner->setPosition(Vec2(20, 10));
        pass();
        EXPECT_GT(renderer->getDrawnBatches(), alone);
        outer->removeFromParent();
    }
}

TEST_F(LayoutClippingTest, ASolidBackgroundFillsTheLayoutUnderItsChildren) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(20, 20));
    layout->setPosition(Vec2(10, 10));
    layout->setBackgroundColorType(Layout::BackgroundColorType::SOLID);
    LayerColor* child = LayerColor::create(Color4B(255, 0, 0, 255), 5, 5);
    layout->addChild(child);
    scene->addChild(layout);
    EXPECT_EQ(drawnPixel(20, 20), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(12, 12), kRed);
    EXPECT_EQ(pixelAt(31, 20), kBlack);
    // Resized, the background follows.
    layout->setContentSize(Size(30, 20));
    EXPECT_EQ(drawnPixel(35, 20), (RGBA{255, 255, 255, 255}));
}

}  // namespace
}  // namespace ge::test
