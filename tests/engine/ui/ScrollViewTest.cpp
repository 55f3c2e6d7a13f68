// The scroll view: the frame step's numbers (the spring back from beyond an
// edge, the fling into an edge without bounce), the drag (its 10-point
// threshold, the axis lock, the resistance beyond an edge, the fling speed),
// touches that are not finite, auto-scroll, sizes and anchor corners, the
// children's visibility values, and touches on children through the real
// dispatcher.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ui/Autoreleased.h"
#include "ui/ZVKScrollView.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Widget;
using ui::ZVKScrollView;

constexpr float kFrame = 1.0f / 60.0f;

struct ScrollStep {
    char what;  // d down, m move, u up
    Vec2 at;
};

// A view of w x h over content of W x H, not on a scene: the tests step its
// frames themselves. Its anchor is its centre and it stands at (0, 0), so a
// world point is the view's point less (w/2, h/2).
ZVKScrollView* makeView(const Size& view, const Size& content, int direction = ZVKScrollView::VERTICAL) {
    ZVKScrollView* scroll = ZVKScrollView::create();
    scroll->setContentSize(view);
    scroll->setInnerContainerSize(content);
    scroll->setDirection(direction);
    return scroll;
}

Vec2 contentPosition(ZVKScrollView* view) { return view->getInnerContainer()->getPosition(); }

void placeContent(ZVKScrollView* view, const Vec2& p) { view->getInnerContainer()->setPosition(p); }

// Ten seconds of frames: any motion has ended by then.
void settle(ZVKScrollView* view) {
    for (int i = 0; i < 600; ++i) view->update(kFrame);
}

bool near2(const Vec2& a, const Vec2& b, float tolerance = 0.005f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

using ScrollViewTest = UITest;

// 100 x 100 over 100 x 300, the content 20 points above its lowest place.
TEST_F(ScrollViewTest, ContentBeyondAnEdgeSpringsBackAndRestsExactlyOnIt) {
    ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
    placeContent(view, Vec2(0, 20));
    view->update(kFrame);
    EXPECT_TRUE(near2(contentPosition(view), Vec2(0, 19.86f))) << text(contentPosition(view));
    EXPECT_TRUE(near2(view->getVelocity(), Vec2(0, -13.33f))) << text(view->getVelocity());
    EXPECT_TRUE(near2(view->getAcceleration(), Vec2(0, -900.0f))) << text(view->getAcceleration());

    settle(view);
    EXPECT_TRUE(contentPosition(view).equals(Vec2(0, 0))) << text(contentPosition(view));
    EXPECT_TRUE(view->getVelocity().equals(Vec2::ZERO));
    EXPECT_TRUE(view->getAcceleration().equals(Vec2::ZERO));
}

TEST_F(ScrollViewTest, DragsMoveOnlyBeyondTenPointsFromTheirStart) {
    struct Case {
        const char* name;
        std::vector<float> moves;  // finger heights above the start
        float moved;               // how far the content went with the finger
        bool moving;
        float releaseSpeed;  // the fling after the release
    };
    const Case cases[] = {
        {"within 10", {5, 9.9f}, 0, false, 0},
        {"exactly 10", {10}, 0, false, 0},
        {"beyond 10", {15}, 15, true, 1500},
        // Back within 10 points: ignored again, the content stays where the
        // drag took it, and the view still counts as moving.
        {"beyond, then back", {15, 4}, 15, true, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
        const Vec2 start = contentPosition(view);
        view->onDragBegan(Vec2(0, 0));
        for (float y : c.moves) view->onDragMoved(Vec2(0, y));
        EXPECT_FLOAT_EQ(contentPosition(view).y - start.y, c.moved);
        EXPECT_EQ(view->isMoving(), c.moving);
        view->onDragEnded(Vec2(0, c.moves.back()));
        EXPECT_FLOAT_EQ(view->getVelocity().y, c.releaseSpeed);
    }
}

TEST_F(ScrollViewTest, TheFlingTakesTheSpeedOfTheLastProcessedMove) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, int>> moves;  // (finger height, frames before it)
        int restFrames;                            // frames between the last move and the release
        float speed;
    };
    const Case cases[] = {
        // Moves processed within one frame count 100 times their length.
        {"two moves in one frame", {{15, 0}, {20, 0}}, 0, 500},
        // 10 points over 6 frames (0.1 s); resting afterwards changes nothing.
        {"rested before the release", {{15, 0}, {25, 6}}, 30, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
        view->onDragBegan(Vec2(0, 0));
        for (const auto& [y, frames] : c.moves) {
            for (int i = 0; i < frames; ++i) view->update(kFrame);
            view->onDragMoved(Vec2(0, y));
        }
        const Vec2 held = contentPosition(view);
        for (int i = 0; i < c.restFrames; ++i) view->update(kFrame);
        // The frame step moves nothing while the finger is down.
        EXPECT_TRUE(contentPosition(view).equals(held));
        view->onDragEnded(Vec2(0, c.moves.back().first));
        EXPECT_NEAR(view->getVelocity().y, c.speed, 0.01f);
        EXPECT_FLOAT_EQ(view->getVelocity().x, 0.0f);
    }
}

TEST_F(ScrollViewTest, TheAxisLockFollowsTheFirstAngleForTheWholeDrag) {
    struct Case {
        float degrees;
        bool xMoves, yMoves;
    };
    const Case cases[] = {{75, false, true}, {45, true, true}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        ZVKScrollView* view = makeView(Size(100, 100), Size(300, 300), ZVKScrollView::BOTH);
        view->setDragAxisLock(true);
        placeContent(view, Vec2(-100, -100));
        const float radians = c.degrees / 57.29578f;
        view->onDragBegan(Vec2(0, 0));
        view->onDragMoved(Vec2(20 * std::cos(radians), 20 * std::sin(radians)));
        // A later move in the other direction keeps the lock.
        view->onDragMoved(Vec2(40, -20));
        const Vec2 p = contentPosition(view);
        EXPECT_EQ(p.x != -100.0f, c.xMoves) << text(p);
        EXPECT_EQ(p.y != -100.0f, c.yMoves) << text(p);
    }
}

// 30 points beyond the edge each further outward point of the finger moves
// the content e^-0.9 of a point; inward moves are not resisted. Released, it
// comes back and rests on the edge.
TEST_F(ScrollViewTest, ContentPulledBeyondAnEdgeResistsAndComesBack) {
    ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
    placeContent(view, Vec2(0, 30));
    view->onDragBegan(Vec2(0, 0));
    view->onDragMoved(Vec2(0, 20));
    EXPECT_NEAR(contentPosition(view).y, 30 + 20 * std::exp(-0.9f), 0.001f);
    const float pulled = contentPosition(view).y;
    view->onDragMoved(Vec2(0, 12));
    EXPECT_NEAR(contentPosition(view).y, pulled - 8, 0.001f);
    const float back = contentPosition(view).y;
    view->onDragMoved(Vec2(0, 16));
    EXPECT_NEAR(contentPosition(view).y, back + 4 * std::exp(-0.03f * back), 0.001f);
    // Released while pulling outward: the spring wins and the content rests
    // on the edge.
    view->onDragEnded(Vec2(0, 16));
    EXPECT_GT(view->getVelocity().y, 0.0f);
    settle(view);
    EXPECT_TRUE(contentPosition(view).equals(Vec2(0, 0))) << text(contentPosition(view));
}

// Without bounce a fling stops exactly at the edge it reaches, that axis
// losing its speed and push; the other axis keeps going.
TEST_F(ScrollViewTest, WithoutBounceAFlingStopsAtTheEdge) {
    ZVKScrollView* view = makeView(Size(100, 100), Size(1000, 300), ZVKScrollView::BOTH);
    view->setBounceEnabled(false);
    placeContent(view, Vec2(-400, -170));
    view->onDragBegan(Vec2(0, 0));
    view->onDragMoved(Vec2(-20, -20));
    view->onDragEnded(Vec2(-20, -20));
    EXPECT_TRUE(contentPosition(view).equals(Vec2(-420, -190)));
    view->update(kFrame);
    const Vec2 p = contentPosition(view);
    EXPECT_FLOAT_EQ(p.y, -200.0f);
    EXPECT_FLOAT_EQ(view->getVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(view->getAcceleration().y, 0.0f);
    EXPECT_LT(p.x, -420.0f);
    EXPECT_LT(view->getVelocity().x, 0.0f);
    view->update(kFrame);
    EXPECT_FLOAT_EQ(contentPosition(view).y, -200.0f);
    EXPECT_LT(contentPosition(view).x, p.x);
}

TEST_F(ScrollViewTest, PointsThatAreNotFiniteStopTheMotion) {
    const Vec2 bad[] = {Vec2(NAN, 0), Vec2(0, INFINITY), Vec2(-INFINITY, NAN)};
    for (const Vec2& point : bad) {
        // During a drag: the content stays and no fling follows.
        ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
        view->onDragBegan(Vec2(0, 0));
        view->onDragMoved(Vec2(0, 30));
        const Vec2 held = contentPosition(view);
        view->onDragMoved(point);
        view->onDragMoved(Vec2(0, 60));
        view->onDragEnded(point);
        for (int i = 0; i < 5; ++i) view->update(kFrame);
        EXPECT_TRUE(contentPosition(view).equals(held)) << text(contentPosition(view));
        EXPECT_TRUE(view->getVelocity().equals(Vec2::ZERO));

        // A touch that begins there stops a fling.
        view->onDragBegan(Vec2(0, 0));
        view->onDragMoved(Vec2(0, -30));
        view->onDragEnded(Vec2(0, -30));
        ASSERT_FALSE(view->getVelocity().equals(Vec2::ZERO));
        view->onDragBegan(point);
        EXPECT_TRUE(view->getVelocity().equals(Vec2::ZERO));
        EXPECT_TRUE(std::isfinite(contentPosition(view).y));
    }
}

TEST_F(ScrollViewTest, AutoScrollAdvancesWhileStillAndReportsEveryFrameAtTheEdge) {
    ZVKScrollView* view = makeView(Size(100, 100), Size(100, 3000));
    view->setAutoScroll(true, Vec2(0, 3), nullptr, 60);
    view->update(kFrame);
    EXPECT_NEAR(contentPosition(view).y, -2899.0f, 0.001f);

    // A fling suspends it until the fling has died down: the content goes
    // exactly where the same fling takes content without auto-scroll.
    ZVKScrollView* plain = makeView(Size(100, 100), Size(100, 3000));
    placeContent(plain, contentPosition(view));
    for (ZVKScrollView* v : {view, plain}) {
        v->onDragBegan(Vec2(0, 0));
        v->onDragMoved(Vec2(0, 20));
        v->onDragEnded(Vec2(0, 20));
    }
    int flingFrames = 0;
    for (; !plain->getVelocity().equals(Vec2::ZERO) && flingFrames < 600; ++flingFrames) {
        view->update(kFrame);
        plain->update(kFrame);
    }
    EXPECT_GT(flingFrames, 10);
    const float afterFling = contentPosition(view).y;
    EXPECT_FLOAT_EQ(afterFling, contentPosition(plain).y);
    view->update(kFrame);
    EXPECT_NEAR(contentPosition(view).y, afterFling + 1, 0.001f);

    // At the top edge it stops, and the end callback runs after every frame
    // in which the edge stopped it.
    ZVKScrollView* shortView = makeView(Size(100, 100), Size(100, 130));
    int ends = 0;
    shortView->setAutoScroll(true, Vec2(0, 1), [&](ZVKScrollView* sender) {
        EXPECT_EQ(sender, shortView);
        ++ends;
    }, 540);
    int frames = 0;
    for (; ends == 0 && frames < 100; ++frames) shortView->update(kFrame);
    EXPECT_EQ(frames, 4);  // 9 points a frame over 30 points
    for (int i = 0; i < 3; ++i) shortView->update(kFrame);
    EXPECT_EQ(ends, 4);
    EXPECT_FLOAT_EQ(contentPosition(shortView).y, 0.0f);

    // A zero direction leaves the content still.
    ZVKScrollView* still = makeView(Size(100, 100), Size(100, 300));
    still->setAutoScroll(true, Vec2::ZERO, nullptr, 60);
    for (int i = 0; i < 10; ++i) still->update(kFrame);
    EXPECT_FLOAT_EQ(contentPosition(still).y, -200.0f);
}

TEST_F(ScrollViewTest, SizingPutsTheContentAtItsAnchorCorner) {
    struct Case {
        int corner;
        Vec2 sized;  // after the view is sized
        Vec2 grown;  // after the content grows by (100, 100) from (-50, -50)
    };
    const Case cases[] = {
        {ZVKScrollView::TOP_LEFT, Vec2(0, -200), Vec2(-50, -150)},
        {ZVKScrollView::BOTTOM_LEFT, Vec2(0, 0), Vec2(-50, -50)},
        {ZVKScrollView::TOP_RIGHT, Vec2(-200, -200), Vec2(-150, -150)},
        {ZVKScrollView::BOTTOM_RIGHT, Vec2(-200, 0), Vec2(-150, -50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        int sizeChanges = 0;
        ZVKScrollView* view = ZVKScrollView::create();
        view->setAnchorCorner(c.corner);
        view->setSizeChangedCallback([&](ZVKScrollView*) { ++sizeChanges; });
        view->setInnerContainerSize(Size(300, 300));
        placeContent(view, Vec2(-50, -50));
        view->setContentSize(Size(100, 100));
        EXPECT_TRUE(contentPosition(view).equals(c.sized)) << text(contentPosition(view));
        EXPECT_EQ(sizeChanges, 1);
        placeContent(view, Vec2(-50, -50));
        view->setInnerContainerSize(Size(400, 400));
        EXPECT_TRUE(contentPosition(view).equals(c.grown)) << text(contentPosition(view));
    }

    // Content smaller than the view is raised to its size; shrinking brings
    // the position back in bounds.
    ZVKScrollView* view = makeView(Size(100, 100), Size(50, 500));
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(100, 500)));
    placeContent(view, Vec2(0, -350));
    view->setInnerContainerSize(Size(10, 200));
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(100, 200)));
    EXPECT_TRUE(contentPosition(view).equals(Vec2(0, -50))) << text(contentPosition(view));
}

TEST_F(ScrollViewTest, ChildrenLearnHowFarTheyStandFromTheCentre) {
    struct Case {
        const char* name;
        Rect child;  // in the view's space (the content sits at (0, 0))
        float horizontal, vertical;
    };
    const Case cases[] = {
        {"centred", Rect(25, 25, 50, 50), 0, 0},
        {"just above the top", Rect(25, 100, 50, 50), 0, 1},
        {"half out to the right", Rect(75, 25, 50, 50), 2.0f / 3.0f, 0},
        {"far left", Rect(-300, 25, 50, 50), 1, 0},
    };
    ZVKScrollView* view = makeView(Size(100, 100), Size(100, 100));
    std::map<Node*, Vec2> values;
    view->setChildVisibilityCallback([&](ZVKScrollView* sender, Node* child, float h, float v) {
        EXPECT_EQ(sender, view);
        values[child] = Vec2(h, v);
    });
    std::vector<Node*> children;
    for (const Case& c : cases) {
        Node* child = Node::create();
        child->setContentSize(c.child.size);
        child->setAnchorPoint(Vec2(0.5f, 0.5f));
        child->setPosition(Vec2(c.child.origin.x + c.child.size.width / 2, c.child.origin.y + c.child.size.height / 2));
        view->addChild(child);
        children.push_back(child);
    }
    values.clear();
    view->updateChildrenVisibility();
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(near2(values[children[i]], Vec2(cases[i].horizontal, cases[i].vertical)))
            << text(values[children[i]]);
    }

    // No extent on either side: counted as outside, never a division by 0.
    ZVKScrollView* empty = makeView(Size(0, 0), Size(0, 0));
    Vec2 seen(-1, -1);
    empty->setChildVisibilityCallback([&](ZVKScrollView*, Node*, float h, float v) { seen = Vec2(h, v); });
    empty->addChild(Node::create());
    EXPECT_TRUE(seen.equals(Vec2(1, 1))) << text(seen);
}

// A view that answers where a child's corners stand in it.
class CornerView : public ZVKScrollView {
public:
    static CornerView* create() {
        auto* view = new CornerView();
        return ui::autoreleasedOrNull(view, view->init());
    }
    using ZVKScrollView::getChildBottomLeftInView;
    using ZVKScrollView::getChildTopRightInView;
};

// A child's corners follow its anchor and size, the scrolled and scaled
// content, and not the view's own place or scale.
TEST_F(ScrollViewTest, ChildCornersAreTakenIntoTheView) {
    CornerView* view = CornerView::create();
    ASSERT_NE(view, nullptr);
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    view->setPosition(Vec2(40, 70));
    view->setScale(3.0f);
    Node* child = Node::create();
    child->setContentSize(Size(20, 30));
    child->setAnchorPoint(Vec2(0.25f, 0.5f));
    child->setPosition(Vec2(15, 75));  // corners (10, 60) and (30, 90) in the content
    view->addChild(child);
    struct Case {
        Vec2 contentAt;
        float contentScale;
        Vec2 bottomLeft, topRight;
    };
    const Case cases[] = {
        {Vec2(0, 0), 1.0f, Vec2(10, 60), Vec2(30, 90)},
        {Vec2(0, -50), 1.0f, Vec2(10, 10), Vec2(30, 40)},
        {Vec2(5, -50), 2.0f, Vec2(25, 70), Vec2(65, 130)},  // the content scales from its origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.contentAt) + " scale " + std::to_string(c.contentScale));
        placeContent(view, c.contentAt);
        view->getInnerContainer()->setScale(c.contentScale);
        EXPECT_TRUE(near2(view->getChildBottomLeftInView(child), c.bottomLeft))
            << text(view->getChildBottomLeftInView(child));
        EXPECT_TRUE(near2(view->getChildTopRightInView(child), c.topRight))
            << text(view->getChildTopRightInView(child));
    }
}

TEST_F(ScrollViewTest, ScrollingToAChildCentresItWithinTheBounds) {
    ZVKScrollView* view = makeView(Size(100, 100), Size(100, 300));
    struct Case {
        float childY;  // bottom of a 100 x 50 child in the content
        float position;
    };
    const Case cases[] = {{100, -75}, {250, -200}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childY);
        Node* child = Node::create();
        child->setContentSize(Size(100, 50));
        child->setPosition(Vec2(0, c.childY));
        view->addChild(child);
        view->scrollToCenterChild(child);
        EXPECT_FLOAT_EQ(contentPosition(view).y, c.position);
    }
    view->scrollToCenterChild(nullptr);
    EXPECT_FLOAT_EQ(contentPosition(view).y, 0.0f);
}

// Through the real dispatcher: the view (40 x 40 over 12..52) holds a
// touchable 40 x 20 child at the top of its 40 x 120 content. The child is
// asked first although the view's content is one of its protected children.
TEST_F(ScrollViewTest, TouchesOnAChildBecomeADragOnceTheFingerMoves) {
    struct Case {
        const char* name;
        std::vector<ScrollStep> steps;
        const char* events;
        float moved;
    };
    const Case cases[] = {
        {"tap", {{'d', Vec2(30, 45)}, {'u', Vec2(30, 45)}}, "B+E-", 0},
        {"small wobble", {{'d', Vec2(30, 45)}, {'m', Vec2(30, 48)}, {'u', Vec2(30, 48)}}, "B+M+E-", 0},
        // Past 5 points the child loses its pressed look; past 10 the content
        // follows the finger from its last position.
        {"drag", {{'d', Vec2(30, 45)}, {'m', Vec2(30, 52)}, {'m', Vec2(30, 60)}, {'u', Vec2(30, 60)}},
         "B+M-M-C-", 8},
        // Below the view the second child is clipped away: nobody's touch.
        {"clipped away", {{'d', Vec2(30, 0)}, {'m', Vec2(30, 30)}, {'u', Vec2(30, 30)}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVKScrollView* view = makeView(Size(40, 40), Size(40, 120));
        view->setPosition(Vec2(32, 32));
        Widget* child = Widget::create();
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(Size(40, 20));
        child->setAnchorPoint(Vec2::ZERO);
        child->setPosition(Vec2(0, 100));
        child->setTouchEnabled(true);
        view->addChild(child);
        // A second child below the view (world y -28 to -8), under the first
        // touch of the last case.
        Widget* hidden = Widget::create();
        hidden->ignoreContentAdaptWithSize(false);
        hidden->setContentSize(Size(40, 20));
        hidden->setAnchorPoint(Vec2::ZERO);
        hidden->setPosition(Vec2(0, 40));
        hidden->setTouchEnabled(true);
        view->addChild(hidden);
        scene->addChild(view);
        pass();
        TouchLog log, hiddenLog;
        log.attach(child);
        hiddenLog.attach(hidden);
        const Vec2 before = contentPosition(view);
        for (const ScrollStep& step : c.steps) {
            switch (step.what) {
                case 'd': down(step.at); break;
                case 'm': move(step.at); break;
                default: up(step.at); break;
            }
        }
        EXPECT_EQ(log.text, c.events);
        EXPECT_EQ(hiddenLog.text, "");
        EXPECT_FLOAT_EQ(contentPosition(view).y - before.y, c.moved);
        view->removeFromParent();
    }
}

}  // namespace
}  // namespace ge::test
