// Layouts without drawing: the parameters they give their child widgets, the
// linear and relative placements with margins and gravity, the lazy layout
// pass, the clipping switches and the scissor rectangle, cloning and the
// factory.
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "ui/Layout.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Layout;
using ui::LayoutParameter;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::Gravity;
using Align = RelativeLayoutParameter::Align;

// A child widget of a given size, anchored at its lower left corner.
Widget* box(float w, float h, const Vec2& anchor = Vec2::ZERO) {
    Widget* widget = Widget::create();
    // Adapting to content is switched off first so that the size given below is the one the
    // layouts measure. The expected positions are worked out from these sizes, so a box with
    // another size would also shift the neighbours placed after it.
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

// The type is set while the layout is still empty, so a widget added later gets its parameter on
// addition and not through a change of type. The layout is not attached to the scene here: tests
// that check positions either call doLayout() themselves or add it to the scene and call pass().
Layout* layoutOf(Layout::Type type, const Size& size) {
    Layout* layout = Layout::create();
    layout->setLayoutType(type);
    layout->setContentSize(size);
    return layout;
}

// A new parameter is made on each call, so two widgets built with this helper do not share one,
// and a margin meant for one child cannot reach another.
LinearLayoutParameter* linear(Gravity gravity, const Margin& margin = Margin()) {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    return parameter;
}

// The name is what siblings use to find the widget that carries this parameter, and "to" names the
// sibling this widget is aligned to. The widgets themselves are never named in these tests, so the
// lookup has to go by the names in the parameters.
RelativeLayoutParameter* relative(Align align, const Margin& margin = Margin(), const std::string& name = "",
                                  const std::string& to = "") {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setMargin(margin);
    parameter->setRelativeName(name);
    parameter->setRelativeToWidgetName(to);
    return parameter;
}

using LayoutTest = UITest;

// The parameter is read back right after addChild(), without a layout pass, so the kind has to be
// settled by the addition itself.
TEST_F(LayoutTest, ChildWidgetsGetTheParameterKindTheirLayoutNeeds) {
    struct Case {
        Layout::Type type;
        LayoutParameter* before;  // the child's parameter when it is added
        LayoutParameter::Type after;
        bool kept;
    };
    // The same two objects serve several rows, and the table holds plain pointers to them. That
    // lets the loop tell a kept parameter from a replaced one by its address.
    LinearLayoutParameter* ownLinear = LinearLayoutParameter::create();
    RelativeLayoutParameter* ownRelative = RelativeLayoutParameter::create();
    // A parameter of the right kind stays, and a missing or wrong one is replaced: a vertical
    // layout keeps ownLinear but swaps ownRelative for a linear one. In the ABSOLUTE row "kept" is
    // not read, because the NONE branch only asks for a null parameter.
    const Case cases[] = {
        {Layout::Type::ABSOLUTE, nullptr, LayoutParameter::Type::NONE, true},
        {Layout::Type::HORIZONTAL, nullptr, LayoutParameter::Type::LINEAR, false},
        {Layout::Type::VERTICAL, ownRelative, LayoutParameter::Type::LINEAR, false},
        {Layout::Type::VERTICAL, ownLinear, LayoutParameter::Type::LINEAR, true},
        {Layout::Type::RELATIVE, ownLinear, LayoutParameter::Type::RELATIVE, false},
        {Layout::Type::RELATIVE, ownRelative, LayoutParameter::Type::RELATIVE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Layout* layout = layoutOf(c.type, Size(10, 10));
        Widget* child = box(1, 1);
        // This has to come before addChild(), since the point is what the layout does with a
        // parameter it finds on a new child.
        if (c.before) child->setLayoutParameter(c.before);
        layout->addChild(child);
        LayoutParameter* now = child->getLayoutParameter();
        if (c.after == LayoutParameter::Type::NONE) {
            EXPECT_EQ(now, nullptr);
        } else {
            // A fatal check, because the next line dereferences the pointer.
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->getLayoutType(), c.after);
            // Compares addresses, not contents. With no parameter before, the comparison is
            // against null and gives false, which is why the HORIZONTAL row has kept = false.
            EXPECT_EQ(now == c.before, c.kept);
        }
    }

    // A type chosen later supplies the children already there; plain nodes
    // get nothing.
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(10, 10));
    // In an absolute layout the child starts without a parameter, as the first table row shows, so
    // the one found after setLayoutType() must come from that call. The plain node is there so
    // that the call also meets a child that is not a widget.
    Widget* child = box(1, 1);
    layout->addChild(child);
    layout->addChild(Node::create());
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    ASSERT_NE(child->getLayoutParameter(), nullptr);
    EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
}

// doLayout() is called directly, so the layout needs neither a scene nor a frame. Y grows upwards
// and children are stacked from the top, which is why the vertical cases count down from the
// layout's height.
TEST_F(LayoutTest, LinearLayoutsPlaceChildrenInOrderWithMarginsAndGravity) {
    // The expected value is the position of the anchor point in the layout's coordinates, so for
    // an anchor other than (0, 0) it is not the lower left corner.
    struct Child {
        Size size;
        Vec2 anchor;
        Gravity gravity;
        Margin margin;
        Vec2 expected;
    };
    struct Case {
        const char* name;
        Layout::Type type;
        Size layout;
        std::vector<Child> children;
    };
    // Along the layout's direction each child starts where the previous one and its margins end;
    // across it, gravity decides, with NONE meaning top or left. Horizontal margins: the second
    // child has x = 10 + 100 + 5 + 3 = 118 and y = 200 - 4 - 20 = 176. Vertical gravity: the first
    // child has y = 300 - 5 - 40 = 255 and ends at 255 - 7 = 248. The second hangs from there by
    // its top right anchor, with x = 40 + 20 + 2 = 62, and the third lands at 248 - 60 - 10 = 178.
    const Case cases[] = {
        {"horizontal, top aligned",
         Layout::Type::HORIZONTAL,
         Size(400, 200),
         {{Size(100, 30), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(0, 170)},
          {Size(50, 40), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(100, 160)},
          {Size(70, 50), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(150, 150)}}},
        {"vertical, left aligned",
         Layout::Type::VERTICAL,
         Size(100, 300),
         {{Size(20, 40), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(0, 260)},
          {Size(20, 60), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(0, 200)},
          {Size(20, 80), Vec2::ZERO, Gravity::NONE, Margin(), Vec2(0, 120)}}},
        {"horizontal margins",
         Layout::Type::HORIZONTAL,
         Size(400, 200),
         {{Size(100, 20), Vec2::ZERO, Gravity::NONE, Margin(10, 0, 5, 0), Vec2(10, 180)},
          {Size(100, 20), Vec2::ZERO, Gravity::NONE, Margin(3, 4, 0, 0), Vec2(118, 176)}}},
        {"horizontal gravity, centred anchors",
         Layout::Type::HORIZONTAL,
         Size(400, 200),
         {{Size(40, 20), Vec2(0.5f, 0.5f), Gravity::BOTTOM, Margin(), Vec2(20, 10)},
          {Size(40, 20), Vec2(0.5f, 0.5f), Gravity::CENTER_VERTICAL, Margin(0, 6, 0, 0), Vec2(60, 94)},
          {Size(40, 20), Vec2::ZERO, Gravity::TOP, Margin(), Vec2(80, 180)}}},
        {"vertical gravity and margins",
         Layout::Type::VERTICAL,
         Size(100, 300),
         {{Size(20, 40), Vec2::ZERO, Gravity::RIGHT, Margin(0, 5, 0, 7), Vec2(80, 255)},
          {Size(20, 60), Vec2(1, 1), Gravity::CENTER_HORIZONTAL, Margin(2, 0, 0, 0), Vec2(62, 248)},
          {Size(20, 10), Vec2::ZERO, Gravity::LEFT, Margin(), Vec2(0, 178)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = layoutOf(c.type, c.layout);
        // Filled in the order of c.children, so one index finds both a widget and its expected
        // position.
        std::vector<Widget*> widgets;
        for (const Child& child : c.children) {
            Widget* widget = box(child.size.width, child.size.height, child.anchor);
            widget->setLayoutParameter(linear(child.gravity, child.margin));
            layout->addChild(widget);
            widgets.push_back(widget);
        }
        layout->doLayout();
        for (size_t i = 0; i < widgets.size(); ++i) {
            // Compared after the whole row is laid out, so a child moved by a later sibling would
            // show up too.
            EXPECT_TRUE(widgets[i]->getPosition().equals(c.children[i].expected))
                << i << ": " << widgets[i]->getPosition().x << ", " << widgets[i]->getPosition().y;
        }
    }
}

TEST_F(LayoutTest, RelativeLayoutsAlignToTheLayoutOrToANamedSibling) {
    // Layout 200 x 100; the child is 20 x 10 with anchor (0, 0) and margins
    // left 1, top 2, right 3, bottom 4.
    const Margin margin(1, 2, 3, 4);
    struct Case {
        Align align;
        Vec2 expected;
    };
    // A margin counts only on the side the child is aligned to, and a centred axis ignores it.
    // Top: y = 100 - 2 - 10 = 88. Right: x = 200 - 3 - 20 = 177. Bottom: y = 4. Centre: x = (200 -
    // 20) / 2 = 90 and y = (100 - 10) / 2 = 45. NONE behaves like the top left.
    const Case parentCases[] = {
        {Align::NONE, Vec2(1, 88)},
        {Align::PARENT_TOP_LEFT, Vec2(1, 88)},
        {Align::PARENT_TOP_CENTER, Vec2(90, 88)},
        {Align::PARENT_TOP_RIGHT, Vec2(177, 88)},
        {Align::PARENT_LEFT_CENTER, Vec2(1, 45)},
        {Align::PARENT_CENTER, Vec2(90, 45)},
        {Align::PARENT_RIGHT_CENTER, Vec2(177, 45)},
        {Align::PARENT_BOTTOM_LEFT, Vec2(1, 4)},
        {Align::PARENT_BOTTOM_CENTER, Vec2(90, 4)},
        {Align::PARENT_BOTTOM_RIGHT, Vec2(177, 4)},
        {static_cast<Align>(22), Vec2(0, 0)},  // past the table: no margin either
    };
    for (const Case& c : parentCases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
        Widget* child = box(20, 10);
        // A starting place that no row expects. Without it the last row, which expects (0, 0),
        // could pass on a child that the layout never moved.
        child->setPosition(Vec2(-50, -50));
        child->setLayoutParameter(relative(c.align, margin));
        layout->addChild(child);
        layout->doLayout();
        EXPECT_TRUE(child->getPosition().equals(c.expected))
            << child->getPosition().x << ", " << child->getPosition().y;
    }

    // Beside a sibling spanning x 100..140, y 50..70 (added after the child,
    // so the child waits for the second pass).
    const Case siblingCases[] = {
        {Align::ABOVE_LEFT, Vec2(101, 74)},      {Align::ABOVE_CENTER, Vec2(110, 74)},
        {Align::ABOVE_RIGHT, Vec2(117, 74)},     {Align::LEFT_OF_TOP, Vec2(77, 58)},
        {Align::LEFT_OF_CENTER, Vec2(77, 55)},   {Align::LEFT_OF_BOTTOM, Vec2(77, 54)},
        {Align::RIGHT_OF_TOP, Vec2(141, 58)},    {Align::RIGHT_OF_CENTER, Vec2(141, 55)},
        {Align::RIGHT_OF_BOTTOM, Vec2(141, 54)}, {Align::BELOW_LEFT, Vec2(101, 38)},
        {Align::BELOW_CENTER, Vec2(110, 38)},    {Align::BELOW_RIGHT, Vec2(117, 38)},
    };
    // The expected values come from the sibling's edges. ABOVE_LEFT: x = 100 + 1, y = 70 + 4.
    // ABOVE_RIGHT: x = 140 - 20 - 3 = 117. LEFT_OF_TOP: x = 100 - 20 - 3 = 77, y = 70 - 2 - 10 =
    // 58. LEFT_OF_CENTER: y = 50 + (20 - 10) / 2 = 55. BELOW_LEFT: y = 50 - 2 - 10 = 38. As with
    // the parent, a centred axis takes no margin.
    for (const Case& c : siblingCases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
        Widget* child = box(20, 10);
        child->setLayoutParameter(relative(c.align, margin, "", "anchor"));
        layout->addChild(child);
        Widget* sibling = box(40, 20);
        // Placed at its margin from the bottom left: (100, 50).
        sibling->setLayoutParameter(relative(Align::PARENT_BOTTOM_LEFT, Margin(100, 0, 0, 50), "anchor"));
        layout->addChild(sibling);
        layout->doLayout();
        // The sibling is checked first: the child's place is derived from it, so a failure here
        // explains one in the next line.
        EXPECT_TRUE(sibling->getPosition().equals(Vec2(100, 50)));
        EXPECT_TRUE(child->getPosition().equals(c.expected))
            << child->getPosition().x << ", " << child->getPosition().y;
    }
}

// Covers what happens when the named sibling cannot be used. doLayout() must also return although
// two children can never be resolved, so its repeated passes have to stop once nothing more can be
// placed.
TEST_F(LayoutTest, RelativeChildrenWithoutAPlacedSiblingLandAtTheirMarginsOrStay) {
    Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
    // Nobody bears the name: the alignment counts from (0, 0).
    Widget* orphan = box(20, 10);
    orphan->setLayoutParameter(relative(Align::RIGHT_OF_TOP, Margin(7, 3, 0, 0), "", "nobody"));
    // Two children that wait for each other keep their places.
    Widget* a = box(20, 10);
    // The starting places of these children differ from each other and from (0, 0), so a reset or
    // a swap would be noticed.
    a->setPosition(Vec2(11, 12));
    a->setLayoutParameter(relative(Align::BELOW_LEFT, Margin(), "a", "b"));
    Widget* b = box(20, 10);
    b->setPosition(Vec2(13, 14));
    b->setLayoutParameter(relative(Align::ABOVE_LEFT, Margin(), "b", "a"));
    // A child widget without a relative parameter is left alone.
    Widget* other = box(20, 10);
    other->setPosition(Vec2(5, 6));
    for (Widget* w : {orphan, a, b, other}) layout->addChild(w);
    // Set after addChild() on purpose: a relative layout replaces a linear parameter when the
    // child is added, so an earlier call would leave the child with a relative one.
    other->setLayoutParameter(linear(Gravity::NONE));
    layout->doLayout();

    // Only the margins are left: x = 0 + 7 and y = 0 - 3. The child's height is not taken off as
    // it is beside a real sibling, which would give -13.
    EXPECT_TRUE(orphan->getPosition().equals(Vec2(7, -3)));
    EXPECT_TRUE(a->getPosition().equals(Vec2(11, 12)));
    EXPECT_TRUE(b->getPosition().equals(Vec2(13, 14)));
    EXPECT_TRUE(other->getPosition().equals(Vec2(5, 6)));
}

// Uses the scene and pass() instead of doLayout(), because the subject is when a drawn frame lays
// out again, not where the children go.
TEST_F(LayoutTest, TheLayoutPassRunsOnceAfterEachChange) {
    Layout* layout = layoutOf(Layout::Type::HORIZONTAL, Size(100, 100));
    Widget* first = box(10, 10);
    Widget* second = box(10, 10);
    layout->addChild(first);
    layout->addChild(second);
    scene->addChild(layout);
    pass();
    // The second child follows the first one's width, x = 10, and is top aligned, y = 100 - 10 =
    // 90.
    EXPECT_TRUE(second->getPosition().equals(Vec2(10, 90)));

    // Moved by hand: stays until the layout is marked again.
    second->setPosition(Vec2(50, 50));
    pass();
    EXPECT_TRUE(second->getPosition().equals(Vec2(50, 50)));

    // A z order sorts the children at the next pass, which places them anew.
    const RefPtr<Widget> keep(first);
    // The reference taken above keeps the widget alive between the two calls, when the layout no
    // longer holds it.
    layout->removeChild(first);
    layout->addChild(first, -1);
    pass();
    // Although added last, the first child has the lower z order and so takes x = 0 again. In
    // order of addition it would stand at 10. The second child's return from (50, 50) shows that
    // the pass really ran.
    EXPECT_TRUE(first->getPosition().equals(Vec2(0, 90)));
    EXPECT_TRUE(second->getPosition().equals(Vec2(10, 90)));

    // A new size lays out again.
    layout->setContentSize(Size(100, 50));
    pass();
    // Top alignment follows the new height: 50 - 10 = 40.
    EXPECT_TRUE(second->getPosition().equals(Vec2(10, 40)));
}

// Clipping on or off and the clipping type are independent settings: changing one must leave the
// other as it was.
TEST_F(LayoutTest, ClippingTypeSwitchesKeepClippingOnOrOff) {
    Layout* layout = Layout::create();
    scene->addChild(layout);
    struct Step {
        char op;  // c/C clipping on/off, s/S scissor/stencil type
        bool clipping;
        Layout::ClippingType type;
    };
    // The steps run on one layout, and each starts from the state the previous one left, so their
    // order matters. The type is changed both while clipping is on and while it is off, and the
    // last step turns clipping on with the type chosen while it was off.
    const Step steps[] = {
        {'c', true, Layout::ClippingType::STENCIL},  {'s', true, Layout::ClippingType::SCISSOR},
        {'S', true, Layout::ClippingType::STENCIL},  {'C', false, Layout::ClippingType::STENCIL},
        {'s', false, Layout::ClippingType::SCISSOR}, {'c', true, Layout::ClippingType::SCISSOR},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.op);
        switch (step.op) {
            case 'c': layout->setClippingEnabled(true); break;
            case 'C': layout->setClippingEnabled(false); break;
            case 's': layout->setClippingType(Layout::ClippingType::SCISSOR); break;
            default: layout->setClippingType(Layout::ClippingType::STENCIL); break;
        }
        EXPECT_EQ(layout->isClippingEnabled(), step.clipping);
        EXPECT_EQ(layout->getClippingType(), step.type);
    }
}

// The scissor rectangle is the layout's rectangle in world points cut to the
// clipping layout around it, wherever the anchor point is.
TEST_F(LayoutTest, TheScissorRectangleStaysInsideTheClippingParent) {
    // The position is in the outer layout's coordinates, the expected rectangle in world points.
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        Size size;
        Rect expected;
    };
    // The outer layout covers (10, 20) to (60, 60).
    const Case cases[] = {
        {"inside", Vec2(5, 5), Vec2::ZERO, Size(10, 10), Rect(15, 25, 10, 10)},
        {"centred anchor", Vec2(10, 10), Vec2(0.5f, 0.5f), Size(10, 10), Rect(15, 25, 10, 10)},
        {"over the left and bottom", Vec2(-5, -5), Vec2::ZERO, Size(20, 20), Rect(10, 20, 15, 15)},
        {"over the right and top", Vec2(40, 30), Vec2::ZERO, Size(20, 20), Rect(50, 50, 10, 10)},
        {"wholly right", Vec2(70, 0), Vec2::ZERO, Size(10, 10), Rect(80, 20, 0, 10)},
        {"wholly below", Vec2(0, -30), Vec2::ZERO, Size(10, 10), Rect(10, 20, 10, 0)},
    };
    // Over the left and bottom: world (5, 15) to (25, 35) is cut to start at (10, 20), leaving 15
    // x 15. With no overlap a side becomes 0, not negative. The origin is only ever raised to the
    // parent's lower left corner: wholly right keeps x = 80, past the parent's edge at 60, while
    // wholly below is lifted from y = -10 to 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* outer = Layout::create();
        outer->setClippingType(Layout::ClippingType::SCISSOR);
        outer->setClippingEnabled(true);
        outer->setContentSize(Size(50, 40));
        outer->setPosition(Vec2(10, 20));
        Layout* inner = Layout::create();
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        inner->setClippingEnabled(true);
        inner->setContentSize(c.size);
        inner->setAnchorPoint(c.anchor);
        inner->setPosition(c.position);
        outer->addChild(inner);
        scene->addChild(outer);
        // Read without a pass() in between, so the rectangle must be right before the layout has
        // been drawn. Both layouts are in place by now, since the result depends on the parent's
        // rectangle and on the world position.
        const Rect r = inner->getClippingRect();
        EXPECT_TRUE(r.equals(c.expected)) << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
                                          << r.size.height;
        outer->removeFromParent();
    }
}

// The model gets values that a new layout is not expected to have, so that a setting the clone
// misses stands out.
TEST_F(LayoutTest, ACloneCopiesTypeClippingBackgroundAndChildren) {
    Layout* model = layoutOf(Layout::Type::VERTICAL, Size(40, 30));
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setClippingEnabled(true);
    model->setBackgroundColorType(Layout::BackgroundColorType::GRADIENT);
    model->setBackgroundGradientColors(Color3B(1, 2, 3), Color3B(4, 5, 6));
    Widget* child = box(10, 10);
    child->setLayoutParameter(linear(Gravity::RIGHT, Margin(1, 2, 3, 4)));
    model->addChild(child);

    // The cast also checks that clone() makes a Layout and not just some base widget.
    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Layout");
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(copy->getBackgroundColorType(), Layout::BackgroundColorType::GRADIENT);
    EXPECT_TRUE(copy->getContentSize().equals(Size(40, 30)));
    // Fatal, because the next line takes the child at index 0.
    ASSERT_EQ(copy->getChildrenCount(), 1);
    auto* childCopy = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(childCopy, nullptr);
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(childCopy->getLayoutParameter());
    ASSERT_NE(parameter, nullptr);
    // The copy must own a separate parameter with equal values; with a shared one, a later change
    // to the model's child would also move the clone's.
    EXPECT_NE(parameter, child->getLayoutParameter());
    EXPECT_EQ(parameter->getGravity(), Gravity::RIGHT);
    EXPECT_TRUE(parameter->getMargin().equals(Margin(1, 2, 3, 4)));

    // A relative parameter's clone keeps the alignment and both names.
    RelativeLayoutParameter* original = relative(Align::BELOW_CENTER, Margin(1, 1, 1, 1), "me", "you");
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(original->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_EQ(relativeCopy->getAlign(), Align::BELOW_CENTER);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "you");

    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<Layout*>(made), nullptr);
    // The static cast is valid because the check above has already ended the test if the object is
    // not a Layout.
    EXPECT_TRUE(static_cast<Layout*>(made)->getAnchorPoint().equals(Vec2::ZERO));
}

}  // namespace
}  // namespace ge::test
