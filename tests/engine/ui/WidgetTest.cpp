// Widgets without touches: press states and their hooks, sizes that follow a
// renderer or the user, fractions of the parent, flips, layout parameters,
// focus and cloning.
#include <string>

#include "scene/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListenerKeyboard.h"
#include "ui/FocusNavigationController.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::LayoutParameter;
using ui::Widget;

// Logs its press-state hooks (N normal, P pressed, D disabled) and shows a
// renderer of a fixed size.
class LookWidget : public Widget {
public:
    Size getVirtualRendererSize() const override { return Size(30, 10); }
    std::string hooks;

protected:
    void onPressStateChangedToNormal() override { hooks += 'N'; }
    void onPressStateChangedToPressed() override { hooks += 'P'; }
    void onPressStateChangedToDisabled() override { hooks += 'D'; }
};

using WidgetTest = UITest;

TEST_F(WidgetTest, PressStatesReachTheHooksOnlyOnChange) {
    struct HookCase {
        const char* ops;  // e disable, b/B bright off/on, h/H highlight on/off
        const char* hooks;
    };
    const HookCase cases[] = {
        {"e", ""},        // the enabled flag leaves the look alone
        {"hH", "PN"},
        {"hhHH", "PN"},   // repeated values change nothing
        {"b", "D"},
        {"bhH", "DDD"},   // not bright: the disabled look whatever the state
        {"BB", "NN"},     // bright always redraws the normal look
        {"hB", "PN"},
        {"hBh", "PN"},    // still highlighted: no change
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.ops);
        LookWidget* widget = make<LookWidget>();
        EXPECT_EQ(widget->hooks, "N");  // init shows the normal look
        widget->hooks.clear();
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'e': widget->setEnabled(false); break;
                case 'b': widget->setBright(false); break;
                case 'B': widget->setBright(true); break;
                case 'h': widget->setHighlighted(true); break;
                default: widget->setHighlighted(false); break;
            }
        }
        EXPECT_EQ(widget->hooks, c.hooks);
    }
}

TEST_F(WidgetTest, IgnoringTheSizeFollowsTheRendererAndKeepsTheAskedSize) {
    LookWidget* widget = make<LookWidget>();
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(widget->getContentSize().equals(Size(30, 10)));

    widget->setContentSize(Size(50, 40));
    EXPECT_TRUE(widget->getContentSize().equals(Size(30, 10)));
    EXPECT_TRUE(widget->getCustomSize().equals(Size(50, 40)));
    // The anchor in points belongs to the size held, so the widget stays put.
    EXPECT_TRUE(widget->getAnchorPointInPoints().equals(Vec2(15, 5)));

    widget->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(widget->getContentSize().equals(Size(50, 40)));
    widget->setSize(Size(60, 20));
    EXPECT_TRUE(widget->getContentSize().equals(Size(60, 20)));

    // Turning it on again makes the renderer's size the asked one too.
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(widget->getContentSize().equals(Size(30, 10)));
    EXPECT_TRUE(widget->getCustomSize().equals(Size(30, 10)));
}

TEST_F(WidgetTest, SizesAndPositionsKeepTheirFractionsOfTheParent) {
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    scene->addChild(parent);

    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(50, 25));
    child->setPosition(Vec2(100, 50));
    parent->addChild(child);
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.25f, 0.25f)));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.5f, 0.5f)));

    child->setSizePercent(Vec2(0.5f, 0.2f));
    EXPECT_TRUE(child->getContentSize().equals(Size(100, 20)));
    EXPECT_TRUE(child->getCustomSize().equals(Size(100, 20)));
    EXPECT_FLOAT_EQ(child->getLeftBoundary(), 50);
    EXPECT_FLOAT_EQ(child->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(child->getRightBoundary(), 150);
    EXPECT_FLOAT_EQ(child->getTopBoundary(), 60);

    child->setPosition(Vec2(20, 10));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.1f, 0.1f)));

    // Absolute sizes stay when the parent grows; only the fractions follow.
    parent->setContentSize(Size(400, 200));
    EXPECT_TRUE(child->getContentSize().equals(Size(100, 20)));
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.25f, 0.1f)));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.05f, 0.05f)));
    EXPECT_TRUE(child->getPosition().equals(Vec2(20, 10)));

    // A parent without area gives zero fractions, not a division by zero.
    parent->setContentSize(Size(0, 100));
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0, 0.2f)));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2::ZERO));
}

TEST_F(WidgetTest, FlipsMirrorWhileTheScaleReadsUnflipped) {
    struct FlipCase {
        const char* name;
        bool x;  // the axis
    };
    for (const FlipCase& c : {FlipCase{"x", true}, FlipCase{"y", false}}) {
        SCOPED_TRACE(c.name);
        Widget* widget = Widget::create();
        auto setFlip = [&](bool f) { c.x ? widget->setFlippedX(f) : widget->setFlippedY(f); };
        auto scale = [&] { return c.x ? widget->getScaleX() : widget->getScaleY(); };
        // The drawn extent along the axis of one unit of the widget.
        auto drawn = [&] {
            const Vec2 unit = widget->convertToWorldSpace(c.x ? Vec2(1, 0) : Vec2(0, 1)) -
                              widget->convertToWorldSpace(Vec2::ZERO);
            return c.x ? unit.x : unit.y;
        };
        c.x ? widget->setScaleX(2) : widget->setScaleY(2);
        setFlip(true);
        EXPECT_FLOAT_EQ(scale(), 2);
        EXPECT_FLOAT_EQ(drawn(), -2);
        widget->setScale(3);
        EXPECT_FLOAT_EQ(scale(), 3);
        EXPECT_FLOAT_EQ(drawn(), -3);
        EXPECT_FLOAT_EQ(widget->getScale(), 3);
        setFlip(false);
        EXPECT_FLOAT_EQ(drawn(), 3);
        setFlip(true);
        setFlip(true);
        setFlip(false);
        EXPECT_FLOAT_EQ(drawn(), 3);
    }
}

TEST_F(WidgetTest, OneLayoutParameterPerTypeAnswersTheTypeSetLast) {
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);

    LayoutParameter* first = LayoutParameter::create();
    LayoutParameter* second = LayoutParameter::create();
    first->retain();
    widget->setLayoutParameter(first);
    EXPECT_EQ(first->getReferenceCount(), 3);  // ours, the pool's, the widget's
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    EXPECT_EQ(first->getReferenceCount(), 2);  // the replaced one is given back
    first->release();
}

// Hears the focus events of the dispatcher, which has no listener kind for
// them of its own.
class FocusListener : public EventListener {
public:
    static FocusListener* create(std::string* log) {
        auto* listener = new FocusListener();
        listener->init(Type::UNKNOWN, FOCUS_LISTENER_ID, [log](Event* event) {
            auto* focus = static_cast<EventFocus*>(event);
            *log += "event(" + name(focus->getWidgetLoseFocus()) + ">" + name(focus->getWidgetGetFocus()) + ") ";
        });
        listener->autorelease();
        return listener;
    }
    EventListener* clone() override { return nullptr; }

private:
    static std::string name(Widget* widget) { return widget ? widget->getName() : "-"; }
};

TEST_F(WidgetTest, FocusChangesTellBothWidgetsAndTheDispatcher) {
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    a->setName("a");
    b->setName("b");
    std::string log;
    FocusListener* listener = FocusListener::create(&log);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Through the bound handlers: focus moves from nobody to a, then to b.
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    // A losing widget that has no focus is replaced by the focused one.
    b->dispatchFocusEvent(b, b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_EQ(log, "event(->a) event(a>b) ");

    // The getting widget hears first, then the losing one; no move, no word.
    auto note = [&log](const char* who) {
        return [&log, who](Widget* lost, Widget* gained) {
            log += std::string(who) + "(" + lost->getName() + ">" + gained->getName() + ") ";
        };
    };
    a->focusChangedCallback = note("a");
    b->focusChangedCallback = note("b");
    log.clear();
    a->dispatchFocusEvent(b, a);
    b->dispatchFocusEvent(b, b);
    EXPECT_EQ(log, "a(b>a) b(b>a) event(b>a) ");

    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(WidgetTest, TheNextFocusCallbackIsAskedTwiceAndItsSecondAnswerGetsFocus) {
    Widget* origin = Widget::create();
    Widget* first = Widget::create();
    Widget* second = Widget::create();
    Widget* other = Widget::create();
    int asked = 0;
    origin->nextFocusCallback = [&](Widget::FocusDirection direction) {
        EXPECT_EQ(direction, Widget::FocusDirection::DOWN);
        return ++asked == 1 ? first : second;
    };
    EXPECT_EQ(origin->findNextFocusedWidget(Widget::FocusDirection::DOWN, other), second);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(second->isFocused());

    // Without an answer, an unfocused widget hands back the current one.
    origin->nextFocusCallback = [](Widget::FocusDirection) { return static_cast<Widget*>(nullptr); };
    EXPECT_EQ(origin->findNextFocusedWidget(Widget::FocusDirection::LEFT, other), other);
}

TEST_F(WidgetTest, TheNavigationControllerTakesItsKeyboardListenerAlong) {
    EventDispatcher* dispatcher = director->getEventDispatcher();
    auto* listener = EventListenerKeyboard::create();
    int heard = 0;
    listener->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++heard; };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    auto* controller = new Widget::FocusNavigationController();
    controller->setKeyboardListener(listener);

    EventKeyboard press(40, true);
    dispatcher->dispatchEvent(&press);
    EXPECT_EQ(heard, 1);
    delete controller;
    dispatcher->dispatchEvent(&press);
    EXPECT_EQ(heard, 1);
}

TEST_F(WidgetTest, ACloneCopiesTheStateAndTheChildWidgetsAndTouchesOnItsOwn) {
    Widget* model = Widget::create();
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(40, 30));
    model->setAnchorPoint(Vec2::ZERO);
    model->setPosition(Vec2(4, 6));
    model->setTag(12);
    model->setName("model");
    model->setScaleX(1.5f);
    model->setFlippedY(true);
    model->setRotation(10);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(99);
    model->setBright(false);
    model->setTouchEnabled(true);
    int touched = 0;
    model->addTouchEventListener([&](Ref*, Widget::TouchEventType) { ++touched; });
    LayoutParameter* parameter = LayoutParameter::create();
    parameter->setMargin(ui::Margin(1, 2, 3, 4));
    model->setLayoutParameter(parameter);
    Widget* childWidget = Widget::create();
    childWidget->setTag(5);
    model->addChild(childWidget);
    model->addChild(Node::create());  // not a widget: not cloned

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Widget");
    EXPECT_TRUE(copy->getContentSize().equals(Size(40, 30)));
    EXPECT_TRUE(copy->getPosition().equals(Vec2(4, 6)));
    EXPECT_EQ(copy->getTag(), 12);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_FLOAT_EQ(copy->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(copy->getRotation(), 10);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 99);
    EXPECT_FALSE(copy->isBright());
    ASSERT_NE(copy->getLayoutParameter(), nullptr);
    EXPECT_NE(copy->getLayoutParameter(), parameter);
    EXPECT_TRUE(copy->getLayoutParameter()->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildren().at(0)->getTag(), 5);
    EXPECT_NE(copy->getChildren().at(0), childWidget);

    // The clone has a listener of its own and the model's callback.
    copy->setPosition(Vec2(20, 20));
    copy->setRotation(0);
    copy->setFlippedY(false);
    scene->addChild(copy);
    tap(Vec2(30, 30));
    EXPECT_EQ(touched, 2);
}

}  // namespace
}  // namespace ge::test
