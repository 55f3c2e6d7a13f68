// Widgets and touches: the four events and the pressed state along a touch,
// which widget claims a touch (hidden or disabled ancestors, nested clipping),
// the climb of events through enclosing widgets, the listener's life, and
// callbacks that remove their own widget.
#include <functional>
#include <string>
#include <vector>

#include "scene/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Widget;

// A touch-enabled widget of its own size (not following a renderer),
// anchored at its lower-left corner.
Widget* addWidget(Node* parent, const Rect& r, bool touch = true) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(r.size);
    widget->setAnchorPoint(Vec2::ZERO);
    widget->setPosition(r.origin);
    widget->setTouchEnabled(touch);
    parent->addChild(widget);
    return widget;
}

Node* addPlainNode(Node* parent) {
    Node* node = Node::create();
    parent->addChild(node);
    return node;
}

// Touches that no widget claimed, heard behind every widget.
class Background {
public:
    Background() {
        _listener = EventListenerTouchOneByOne::create();
        _listener->onTouchBegan = [this](Touch*, Event*) {
            text += 'b';
            return true;
        };
        _listener->onTouchMoved = [this](Touch*, Event*) { text += 'm'; };
        _listener->onTouchEnded = [this](Touch*, Event*) { text += 'e'; };
        _listener->onTouchCancelled = [this](Touch*, Event*) { text += 'c'; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    ~Background() { Director::getInstance()->getEventDispatcher()->removeEventListener(_listener); }
    std::string text;

private:
    EventListenerTouchOneByOne* _listener;
};

using WidgetTouchTest = UITest;

struct Step {
    char what;  // d down, m move, u up, c cancel
    Vec2 at;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    const char* events;      // what the widget's callback saw
    const char* background;  // what reached the listener behind it
};

TEST_F(WidgetTouchTest, EventsAndPressedStateAlongATouch) {
    const Vec2 in(32, 32), in2(36, 30), out(60, 60);
    const SequenceCase cases[] = {
        {"released inside", {{'d', in}, {'m', in2}, {'u', in2}}, "B+M+E-", ""},
        {"released outside", {{'d', in}, {'m', out}, {'u', out}}, "B+M-C-", ""},
        {"out and back", {{'d', in}, {'m', out}, {'m', in2}, {'u', in2}}, "B+M-M+E-", ""},
        {"cancelled by the system", {{'d', in}, {'m', in2}, {'c', in2}}, "B+M+C-", ""},
        // Only moves turn the pressed state off: lifted elsewhere with no move
        // reported in between, the touch ends on the widget.
        {"lifted elsewhere without a move", {{'d', in}, {'u', out}}, "B+E-", ""},
        {"begins outside", {{'d', Vec2(5, 5)}, {'m', in}, {'u', in}}, "", "bme"},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* widget = addWidget(scene, Rect(20, 20, 24, 24));
        TouchLog log;
        log.attach(widget);
        Background background;
        for (const Step& step : c.steps) {
            switch (step.what) {
                case 'd': down(step.at); break;
                case 'm': move(step.at); break;
                case 'u': up(step.at); break;
                default: cancel(step.at); break;
            }
        }
        EXPECT_EQ(log.text, c.events);
        EXPECT_EQ(background.text, c.background);
        EXPECT_FALSE(widget->isHighlighted());
        widget->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, TouchPositionsAreKeptInSceneCoordinates) {
    Widget* widget = addWidget(scene, Rect(10, 10, 40, 40));
    down(Vec2(20, 15));
    move(Vec2(25, 30));
    up(Vec2(45, 40));
    EXPECT_NEAR(widget->getTouchBeganPosition().x, 20, 0.01f);
    EXPECT_NEAR(widget->getTouchBeganPosition().y, 15, 0.01f);
    EXPECT_NEAR(widget->getTouchMovePosition().x, 25, 0.01f);
    EXPECT_NEAR(widget->getTouchMovePosition().y, 30, 0.01f);
    EXPECT_NEAR(widget->getTouchEndPosition().x, 45, 0.01f);
    EXPECT_NEAR(widget->getTouchEndPosition().y, 40, 0.01f);
}

struct ClaimCase {
    const char* name;
    // Acts on (outer widget, plain node, inner widget).
    std::function<void(Widget*, Node*, Widget*)> change;
    bool claimed;
};

TEST_F(WidgetTouchTest, OnlyAWidgetShownAndEnabledAllTheWayUpClaimsATouch) {
    const ClaimCase cases[] = {
        {"everything shown and enabled", [](Widget*, Node*, Widget*) {}, true},
        {"the widget disabled", [](Widget*, Node*, Widget* w) { w->setEnabled(false); }, false},
        {"the widget hidden", [](Widget*, Node*, Widget* w) { w->setVisible(false); }, false},
        {"an ancestor widget disabled", [](Widget* o, Node*, Widget*) { o->setEnabled(false); }, false},
        {"an ancestor widget hidden", [](Widget* o, Node*, Widget*) { o->setVisible(false); }, false},
        {"a plain node between hidden", [](Widget*, Node* n, Widget*) { n->setVisible(false); }, false},
        {"the widget not bright", [](Widget*, Node*, Widget* w) { w->setBright(false); }, true},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* outer = addWidget(scene, Rect(0, 0, 64, 64), false);
        Node* plain = addPlainNode(outer);
        Widget* inner = addWidget(plain, Rect(16, 16, 32, 32));
        c.change(outer, plain, inner);
        TouchLog log;
        log.attach(inner);
        Background background;
        tap(Vec2(32, 32));
        EXPECT_EQ(log.text, c.claimed ? "B+E-" : "");
        // A claimed touch is swallowed; any other goes on behind.
        EXPECT_EQ(background.text, c.claimed ? "" : "be");
        outer->removeFromParent();
    }
}

// A container that shows its children only inside its own rectangle.
class ClippingWidget : public Widget {
public:
    bool isClippingEnabled() const override { return true; }
};

ClippingWidget* addClipping(Node* parent, const Rect& r) {
    ClippingWidget* clip = make<ClippingWidget>();
    clip->ignoreContentAdaptWithSize(false);
    clip->setContentSize(r.size);
    clip->setAnchorPoint(Vec2::ZERO);
    clip->setPosition(r.origin);
    parent->addChild(clip);
    return clip;
}

TEST_F(WidgetTouchTest, ATouchLandsOnlyWhereEveryClippingContainerShowsIt) {
    // Outer clip: x 0..40; inner clip: x 20..64 (reaching past the outer);
    // a plain node between the inner clip and the widget; the widget spans
    // the whole width at y 16..48.
    ClippingWidget* outer = addClipping(scene, Rect(0, 0, 40, 64));
    ClippingWidget* innerClip = addClipping(outer, Rect(20, 0, 44, 64));
    Node* plain = addPlainNode(innerClip);
    Widget* widget = addWidget(plain, Rect(-20, 16, 64, 32));
    TouchLog log;
    log.attach(widget);

    struct PointCase {
        const char* name;
        Vec2 at;
        bool claimed;
    };
    const PointCase cases[] = {
        {"inside both clips", Vec2(30, 32), true},
        {"inside the outer clip only", Vec2(10, 32), false},
        {"inside the inner clip only", Vec2(50, 32), false},
        {"inside both clips, beside the widget", Vec2(30, 8), false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.text.clear();
        tap(c.at);
        EXPECT_EQ(log.text, c.claimed ? "B+E-" : "");
    }
}

// Records the events that climb to it from the widgets it encloses.
class InterceptLog : public Widget {
public:
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override {
        static const char kLetters[] = "BMEC";
        text += kLetters[static_cast<int>(event)];
        EXPECT_EQ(sender, expectedSender);
        Widget::interceptTouchEvent(event, sender, touch);
    }
    std::string text;
    Widget* expectedSender = nullptr;
};

struct ClimbCase {
    const char* name;
    // Builds what lies between the recording widget and the touched widget;
    // returns the touched widget's parent.
    std::function<Node*(Widget*)> between;
    bool propagate;
    bool cancelled;
    const char* climbed;
};

TEST_F(WidgetTouchTest, TouchEventsClimbThroughWidgetsAndStopAtAPlainNode) {
    const ClimbCase cases[] = {
        {"direct parent", [](Widget* top) { return static_cast<Node*>(top); }, true, false, "BMME"},
        {"through a widget that is not touch-enabled",
         [](Widget* top) { return static_cast<Node*>(addWidget(top, Rect(0, 0, 64, 64), false)); }, true, false,
         "BMME"},
        {"through a plain node", [](Widget* top) { return addPlainNode(top); }, true, false, ""},
        {"propagation switched off", [](Widget* top) { return static_cast<Node*>(top); }, false, false, ""},
        // A cancellation by the system is not passed up.
        {"cancelled", [](Widget* top) { return static_cast<Node*>(top); }, true, true, "B"},
    };
    for (const ClimbCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptLog* top = make<InterceptLog>();
        top->ignoreContentAdaptWithSize(false);
        top->setContentSize(Size(64, 64));
        top->setAnchorPoint(Vec2::ZERO);
        scene->addChild(top);
        Widget* touched = addWidget(c.between(top), Rect(16, 16, 32, 32));
        touched->setPropagateTouchEvents(c.propagate);
        top->expectedSender = touched;

        down(Vec2(30, 30));
        if (c.cancelled) {
            cancel(Vec2(30, 30));
        } else {
            move(Vec2(31, 30));
            move(Vec2(60, 60));
            up(Vec2(32, 32));
        }
        EXPECT_EQ(top->text, c.climbed);
        top->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, OneListenerWhateverTheNumberOfSwitchesOn) {
    struct SwitchCase {
        const char* switches;  // 1 on, 0 off
        bool claimed;
    };
    const SwitchCase cases[] = {
        {"11", true},
        {"110", false},  // a second listener from the repeated "on" would still claim
        {"1101", true},  // a fresh listener after off and on
        {"0", false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.switches);
        Widget* widget = addWidget(scene, Rect(0, 0, 64, 64), false);
        for (const char* s = c.switches; *s; ++s) widget->setTouchEnabled(*s == '1');
        TouchLog log;
        log.attach(widget);
        tap(Vec2(10, 10));
        EXPECT_EQ(log.text, c.claimed ? "B+E-" : "");
        widget->removeFromParent();
    }
}

// Notes its own destruction.
class Watched : public Widget {
public:
    explicit Watched(bool* destroyed) : _destroyed(destroyed) {}
    ~Watched() override { *_destroyed = true; }

private:
    bool* _destroyed = nullptr;
};

TEST_F(WidgetTouchTest, ACallbackMayRemoveItsWidgetOrThePanelAroundIt) {
    struct RemovalCase {
        const char* name;
        Widget::TouchEventType when;
        bool removePanel;
    };
    const RemovalCase cases[] = {
        {"the widget itself, on ENDED", Widget::TouchEventType::ENDED, false},
        {"the enclosing panel, on ENDED", Widget::TouchEventType::ENDED, true},
        {"the widget itself, on BEGAN", Widget::TouchEventType::BEGAN, false},
        {"the enclosing panel, on BEGAN", Widget::TouchEventType::BEGAN, true},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool panelDestroyed = false, buttonDestroyed = false;
        Watched* panel = make<Watched>(&panelDestroyed);
        scene->addChild(panel);
        Watched* button = make<Watched>(&buttonDestroyed);
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(20, 20));
        button->setPosition(Vec2(32, 32));
        button->setTouchEnabled(true);
        panel->addChild(button);
        PoolManager::getInstance()->getCurrentPool()->clear();  // only the scene holds them now

        int calls = 0;
        bool aliveAfterRemoval = false;
        button->addTouchEventListener([&, c](Ref* sender, Widget::TouchEventType type) {
            ++calls;
            if (type != c.when) return;
            (c.removePanel ? static_cast<Node*>(panel) : static_cast<Node*>(button))->removeFromParent();
            // Both are still there to be used until the handling returns.
            aliveAfterRemoval = !buttonDestroyed && !panelDestroyed;
            EXPECT_EQ(static_cast<Widget*>(sender)->getTag(), Node::INVALID_TAG);
            EXPECT_EQ(panel->getTag(), Node::INVALID_TAG);
        });
        tap(Vec2(32, 32));
        EXPECT_TRUE(aliveAfterRemoval);
        EXPECT_TRUE(buttonDestroyed);
        EXPECT_EQ(panelDestroyed, c.removePanel);
        // A widget removed on BEGAN hears nothing more of that touch.
        EXPECT_EQ(calls, c.when == Widget::TouchEventType::BEGAN ? 1 : 2);
        if (!c.removePanel) panel->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, ACallbackMayReplaceItselfWhileRunning) {
    Widget* widget = addWidget(scene, Rect(0, 0, 64, 64));
    std::string seen;
    const std::string word = "captured";
    widget->addTouchEventListener([widget, word, &seen](Ref*, Widget::TouchEventType) {
        widget->addTouchEventListener(nullptr);
        seen = word;  // the closure's own copy, read after it was replaced
    });
    tap(Vec2(10, 10));
    EXPECT_EQ(seen, "captured");
}

TEST_F(WidgetTouchTest, TheClickCallbackFollowsOnlyATouchEndedOnTheWidget) {
    Widget* widget = addWidget(scene, Rect(0, 0, 32, 32));
    std::string order;
    widget->addTouchEventListener([&](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) order += "touch ";
    });
    widget->addClickEventListener([&](Ref* sender) {
        EXPECT_EQ(sender, widget);
        order += "click ";
    });
    tap(Vec2(10, 10));
    down(Vec2(10, 10));
    move(Vec2(50, 50));
    up(Vec2(50, 50));
    EXPECT_EQ(order, "touch click ");
}

}  // namespace
}  // namespace ge::test
