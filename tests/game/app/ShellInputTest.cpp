// Input through the window system: touches reach a listener in design points
// under each resolution policy, a mouse drag is one touch, fingers are
// touches, and text reaches the input method's delegate.
#include <string>
#include <vector>

#include "ShellTestFixture.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/IMEDispatcher.h"
#include "base/Touch.h"
#include "platform/device/GEEAGLView.h"
#include "platform/linux/window/SDLEventPump.h"

namespace ge::test {
namespace {

struct Seen {
    char phase;  // b, m, e, c
    int id;
    Vec2 inView;
    Vec2 inScene;
};

// Records every touch that reaches the scene's listeners.
class TouchRecorder {
public:
    TouchRecorder() {
        _listener = EventListenerTouchOneByOne::create();
        _listener->onTouchBegan = [this](Touch* t, Event*) {
            record('b', t);
            return true;
        };
        _listener->onTouchMoved = [this](Touch* t, Event*) { record('m', t); };
        _listener->onTouchEnded = [this](Touch* t, Event*) { record('e', t); };
        _listener->onTouchCancelled = [this](Touch* t, Event*) { record('c', t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    ~TouchRecorder() { Director::getInstance()->getEventDispatcher()->removeEventListener(_listener); }

    std::string phases() const {
        std::string s;
        for (const Seen& seen : all) s += seen.phase;
        return s;
    }
    std::vector<Seen> all;

private:
    void record(char phase, Touch* t) {
        all.push_back({phase, t->getId(), t->getLocationInView(), t->getLocation()});
    }
    EventListenerTouchOneByOne* _listener;
};

struct PolicyCase {
    Size screen;
    ResolutionPolicy policy;
    Vec2 pixel;     // in the window, origin top-left
    Vec2 expected;  // design points, origin top-left (worked out by hand)
    float designHeight;
};

std::string policyCaseName(const ::testing::TestParamInfo<PolicyCase>& info) {
    static const char* const names[] = {"ExactFit", "NoBorder", "ShowAll", "FixedHeight", "FixedWidth", "Unknown"};
    const PolicyCase& c = info.param;
    return std::string(names[static_cast<int>(c.policy)]) + "_" + std::to_string(int(c.screen.width)) + "x" +
           std::to_string(int(c.screen.height)) + "_at_" + std::to_string(int(c.pixel.x)) + "_" +
           std::to_string(int(c.pixel.y));
}

void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << "touch at (" << c.pixel.x << ", " << c.pixel.y << ")";
}

class ShellPolicyTest : public ShellTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(ShellPolicyTest, TouchReachesTheListenerInDesignPoints) {
    const PolicyCase& c = GetParam();
    launch(c.screen);
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1022, 1363, c.policy);
    host.frame(2);

    TouchRecorder recorder;
    host.mouseDown(c.pixel.x, c.pixel.y);
    host.mouseUp(c.pixel.x, c.pixel.y);
    ASSERT_EQ(recorder.phases(), "be");
    const Seen& began = recorder.all[0];
    EXPECT_NEAR(began.inView.x, c.expected.x, 0.05f);
    EXPECT_NEAR(began.inView.y, c.expected.y, 0.05f);
    // The scene's coordinates have their origin at the bottom-left. They come
    // through the inverse of the 3D projection in single precision, which
    // is off by up to about a point near the edges.
    EXPECT_NEAR(began.inScene.x, c.expected.x, 1.5f);
    EXPECT_NEAR(began.inScene.y, c.designHeight - c.expected.y, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, ShellPolicyTest,
    ::testing::Values(
        // The worked case: scale 1136/1363, viewport from x = -105.9.
        PolicyCase{Size(640, 1136), ResolutionPolicy::NO_BORDER, Vec2(0, 0), Vec2(127.06f, 0), 1363},
        PolicyCase{Size(640, 1136), ResolutionPolicy::NO_BORDER, Vec2(320, 568), Vec2(511, 681.5f), 1363},
        // Scale 640/1022, bars of 53.2 pixels above and below.
        PolicyCase{Size(640, 960), ResolutionPolicy::SHOW_ALL, Vec2(0, 100), Vec2(0, 74.70f), 1363},
        PolicyCase{Size(640, 960), ResolutionPolicy::SHOW_ALL, Vec2(320, 480), Vec2(511, 681.5f), 1363},
        // Scales 640/1022 and 960/1363 apart.
        PolicyCase{Size(640, 960), ResolutionPolicy::EXACT_FIT, Vec2(64, 96), Vec2(102.2f, 136.3f), 1363},
        // Scale 1024/1363; the design width becomes 1023.
        PolicyCase{Size(768, 1024), ResolutionPolicy::FIXED_HEIGHT, Vec2(384, 512), Vec2(511.5f, 681.5f), 1363},
        // Scale 768/1022; the design height stays 1363 (ceil of 1362.7).
        PolicyCase{Size(768, 1024), ResolutionPolicy::FIXED_WIDTH, Vec2(0, 0), Vec2(0, 0.17f), 1363},
        PolicyCase{Size(320, 480), ResolutionPolicy::NO_BORDER, Vec2(160, 240), Vec2(511, 681.5f), 1363}),
    policyCaseName);

TEST_F(ShellTest, MouseDragIsOneTouchAndFocusLossCancelsIt) {
    launch(Size(640, 960));
    host.frame(1);
    TouchRecorder recorder;

    host.mouseDown(100, 100);
    host.mouseDrag(110, 120);
    host.mouseDrag(130, 160);
    host.mouseUp(130, 160);
    EXPECT_EQ(recorder.phases(), "bmme");
    for (const Seen& seen : recorder.all) EXPECT_EQ(seen.id, 0);

    // Motion without a pressed button is no touch.
    recorder.all.clear();
    host.mouseDrag(200, 200);
    EXPECT_EQ(recorder.phases(), "");

    // Focus lost in the middle of a drag cancels it; the late release is nothing.
    host.mouseDown(100, 100);
    host.mouseDrag(120, 100);
    host.loseFocus();
    host.mouseUp(140, 100);
    EXPECT_EQ(recorder.phases(), "bmc");
}

TEST_F(ShellTest, FingersAreTouchesAndMadeUpMouseEventsAreDropped) {
    launch(Size(640, 960));
    host.frame(1);
    TouchRecorder recorder;
    const uint32_t window = host.surface()->windowId();

    host.fingerDown(1, 100, 100);
    // The window system's mouse copy of that finger.
    SDLEventPump::postMouseButton(window, true, 100, 100, true);
    host.pump();
    host.fingerDown(2, 300, 300);
    host.fingerMove(1, 120, 100);
    host.fingerUp(1, 120, 100);
    SDLEventPump::postMouseButton(window, false, 120, 100, true);
    host.pump();
    host.fingerUp(2, 300, 300);

    EXPECT_EQ(recorder.phases(), "bbmee");
    EXPECT_EQ(recorder.all[0].id, 0);
    EXPECT_EQ(recorder.all[1].id, 1);
    EXPECT_EQ(recorder.all[2].id, 0);
}

class TextDelegate : public IMEDelegate {
public:
    void insertText(const char* text, size_t len) override { inserted.append(text, len); }
    void deleteBackward() override { ++deletes; }
    std::string inserted;
    int deletes = 0;
};

TEST_F(ShellTest, TypedTextReachesTheInputMethodDelegateWhileTheKeyboardIsOpen) {
    launch(Size(640, 960));
    TextDelegate delegate;
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    ime->addDelegate(&delegate);
    ime->attachDelegateWithIME(&delegate);
    const uint32_t window = host.surface()->windowId();
    GLView* glview = Director::getInstance()->getOpenGLView();

    // Typing goes nowhere while the keyboard is closed.
    SDLEventPump::postTextInput(window, "q");
    host.pump();
    EXPECT_EQ(delegate.inserted, "");

    glview->setIMEKeyboardState(true);
    EXPECT_TRUE(host.surface()->isKeyboardShown());
    SDLEventPump::postTextInput(window, "h\xC3\xA9");
    host.pump();
    EXPECT_EQ(delegate.inserted, "h\xC3\xA9");

    glview->setIMEKeyboardState(false);
    EXPECT_FALSE(host.surface()->isKeyboardShown());
    EXPECT_FALSE(host.surface()->isFirstResponder());
    ime->removeDelegate(&delegate);
}

}  // namespace
}  // namespace ge::test
