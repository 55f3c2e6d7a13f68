// Focus moving between the widgets of layouts: stepping through a linear
// layout's children, the edges of a layout and the layout above, loop focus,
// entering a child layout at its nearest or farthest child, and layouts that
// have nothing to focus.
#include <string>
#include <vector>

#include "ui/Layout.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Layout;
using ui::Widget;
using Direction = Widget::FocusDirection;

// A layout whose loop focus a test can switch on.
class LoopLayout : public Layout {
public:
    void setLoop(bool loop) { _loopFocus = loop; }
};

LoopLayout* linearLayout(Layout::Type type, Node* parent) {
    LoopLayout* layout = make<LoopLayout>();
    layout->setLayoutType(type);
    layout->setContentSize(Size(300, 300));
    parent->addChild(layout);
    return layout;
}

Widget* item(Node* parent, const std::string& name, const Size& size = Size(20, 20)) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    widget->setName(name);
    parent->addChild(widget);
    return widget;
}

void focus(Widget* widget) { widget->dispatchFocusEvent(nullptr, widget); }

std::string focusedName() {
    Widget* focused = Widget::getCurrentFocusedWidget();
    return focused ? focused->getName() : "";
}

// Asks the focused widget for the next one, as the arrow keys do.
std::string press(Direction direction) {
    Widget* focused = Widget::getCurrentFocusedWidget();
    focused->findNextFocusedWidget(direction, focused);
    return focusedName();
}

class FocusTest : public UITest {
protected:
    void TearDown() override {
        if (Widget* focused = Widget::getCurrentFocusedWidget()) focused->dispatchFocusEvent(focused, nullptr);
        UITest::TearDown();
    }
};

TEST_F(FocusTest, ArrowsStepThroughALinearLayoutsChildren) {
    struct Case {
        const char* name;
        Layout::Type type;
        const char* start;
        Direction direction;
        const char* disabled;  // a child whose focus is off
        bool loop;
        const char* focused;
    };
    const Case cases[] = {
        {"right", Layout::Type::HORIZONTAL, "b", Direction::RIGHT, "", false, "c"},
        {"left", Layout::Type::HORIZONTAL, "b", Direction::LEFT, "", false, "a"},
        {"over a disabled one", Layout::Type::HORIZONTAL, "a", Direction::RIGHT, "b", false, "c"},
        {"back over a disabled one", Layout::Type::HORIZONTAL, "c", Direction::LEFT, "b", false, "a"},
        {"past the last, no layout above", Layout::Type::HORIZONTAL, "c", Direction::RIGHT, "", false, "c"},
        {"past the first", Layout::Type::HORIZONTAL, "a", Direction::LEFT, "", false, "a"},
        {"to a disabled last one", Layout::Type::HORIZONTAL, "b", Direction::RIGHT, "c", false, "b"},
        {"across the layout", Layout::Type::HORIZONTAL, "b", Direction::DOWN, "", false, "b"},
        {"down", Layout::Type::VERTICAL, "a", Direction::DOWN, "", false, "b"},
        {"up", Layout::Type::VERTICAL, "c", Direction::UP, "", false, "b"},
        {"across a vertical one", Layout::Type::VERTICAL, "b", Direction::RIGHT, "", false, "b"},
        {"loop past the last", Layout::Type::HORIZONTAL, "c", Direction::RIGHT, "", true, "a"},
        {"loop past the first", Layout::Type::VERTICAL, "a", Direction::UP, "", true, "c"},
        {"absolute layouts do not step", Layout::Type::ABSOLUTE, "a", Direction::RIGHT, "", false, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopLayout* layout = linearLayout(c.type, scene);
        layout->setLoop(c.loop);
        for (const char* name : {"a", "b", "c"}) {
            Widget* widget = item(layout, name);
            if (c.disabled == std::string(name)) widget->setFocusEnabled(false);
        }
        focus(static_cast<Widget*>(layout->getChildByName(c.start)));
        EXPECT_EQ(press(c.direction), c.focused);
        layout->removeFromParent();
    }
}

// Two horizontal rows in a horizontal layout: leaving the first row to the
// right moves to the next widget of the layout above.
TEST_F(FocusTest, TheEdgeOfALayoutHandsTheSearchToTheLayoutAbove) {
    LoopLayout* outer = linearLayout(Layout::Type::HORIZONTAL, scene);
    LoopLayout* row = linearLayout(Layout::Type::HORIZONTAL, outer);
    row->setContentSize(Size(100, 20));
    item(row, "a");
    item(row, "b");
    item(outer, "c");
    pass();  // lays the children out
    focus(static_cast<Widget*>(row->getChildByName("b")));
    EXPECT_EQ(press(Direction::RIGHT), "c");
    // Back to the left: the row is entered at its child nearest to "c".
    EXPECT_EQ(press(Direction::LEFT), "b");
}

// A vertical column (p above q) and a widget level with q. Moving towards
// the column enters it at its nearest child; entering it the other way
// round (looping past the end) at its farthest.
TEST_F(FocusTest, EnteringALayoutPicksItsNearestOrFarthestChild) {
    LoopLayout* outer = linearLayout(Layout::Type::HORIZONTAL, scene);
    outer->setLoop(true);
    LoopLayout* column = linearLayout(Layout::Type::VERTICAL, outer);
    column->setContentSize(Size(20, 300));
    item(column, "p");
    item(column, "q");
    item(outer, "x", Size(20, 60));  // its centre is level with q's
    pass();
    struct Case {
        Direction direction;
        const char* focused;
    };
    const Case cases[] = {{Direction::LEFT, "q"}, {Direction::RIGHT, "p"}};
    for (const Case& c : cases) {
        focus(static_cast<Widget*>(outer->getChildByName("x")));
        EXPECT_EQ(press(c.direction), c.focused) << static_cast<int>(c.direction);
    }
}

// Layouts without focusable children give nothing, also when they hand the
// search to each other.
TEST_F(FocusTest, LayoutsWithNothingToFocusLeaveFocusWhereItIs) {
    LoopLayout* outer = linearLayout(Layout::Type::HORIZONTAL, scene);
    item(outer, "a");
    LoopLayout* box = linearLayout(Layout::Type::HORIZONTAL, outer);
    linearLayout(Layout::Type::HORIZONTAL, box);  // empty
    focus(static_cast<Widget*>(outer->getChildByName("a")));
    EXPECT_EQ(press(Direction::RIGHT), "a");

    Widget* off = item(box, "off");
    off->setFocusEnabled(false);
    EXPECT_EQ(press(Direction::RIGHT), "a");
    EXPECT_EQ(press(Direction::UP), "a");
}

}  // namespace
}  // namespace ge::test
