// Alerts: one log line each; in a window, shown over the scene one at a
// time, closed by a click on the button or the Return key through the real
// window-system input, with the game underneath hearing no touch or key
// while one shows; texts wrapped inside the window at any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Scheduler.h"
#include "platform/AlertQueue.h"
#include "platform/GLView.h"
#include "platform/MessageBox.h"
#include "platform/device/GEEAGLView.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/ShellTestHost.h"
#include "text/Label.h"

namespace ge::test {
namespace {

TEST(MessageBoxTest, WithoutAWindowAnAlertIsOneLogLine) {
    struct Case {
        const char* message;
        const char* title;
        const char* line;
    };
    const Case cases[] = {
        {"Saved", "Game", "Alert: Game: Saved\n"},
        {nullptr, nullptr, "Alert: \n"},
        {"Only a message", "", "Alert: Only a message\n"},
        {"Please retry. \n\n If it persists, call", "Something\nwent wrong",
         "Alert: Something went wrong: Please retry. If it persists, call\n"},
        {"two  spaces\tand a tab stay", "T", "Alert: T: two  spaces\tand a tab stay\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        MessageBox(c.message, c.title);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }

    // A director without a view queues nothing either.
    Director* director = Director::getInstance();
    testing::internal::CaptureStdout();
    MessageBox("Saved", "Game");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Alert: Game: Saved\n");
    EXPECT_EQ(director->getAlertQueue()->size(), 0u);
    endDirector(director);
}

// A window of 320 x 480 pixels showing 640 x 960 design points (half a pixel
// a point), white, with a listener of touches over all of it, one of keys,
// and a counter of frame steps.
class AlertShellTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    void SetUp() override {
        ASSERT_TRUE(host.launch(std::make_unique<SurfaceShell>(), Size(kWidth, kHeight)));
        director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::NO_BORDER);
        Scene* scene = Scene::create();
        game = LayerColor::create(Color4B(255, 255, 255, 255));
        scene->addChild(game);
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch*, Event*) {
            ++touchesHeard;
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, game);
        keyListener = EventListenerKeyboard::create();
        keyListener->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { ++keysHeard; };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keyListener, 1);
        director->getScheduler()->schedulePerFrame([this](float) { ++steps; }, this, 0, false);
        director->runWithScene(scene);
        frame();
        frame();
    }
    void TearDown() override {
        if (!director) return;
        director->getScheduler()->unscheduleUpdate(this);
        director->getEventDispatcher()->removeEventListener(keyListener);
        host.shutDown();
    }

    void frame() {
        host.clock().advanceMicroseconds(16667);
        director->mainLoop();
    }
    AlertQueue* alerts() const { return director->getAlertQueue(); }
    std::string shownTitle() const { return alerts()->current() ? alerts()->current()->title : "<none>"; }
    // The middle of the shown alert's button, in window pixels from the top.
    Vec2 button() const {
        const Rect r = alerts()->getView()->getButtonRect();
        return Vec2((r.getMinX() + r.getMaxX()) / 2, kHeight - (r.getMinY() + r.getMaxY()) / 2);
    }
    void click(const Vec2& at) {
        host.mouseDown(at.x, at.y);
        host.mouseUp(at.x, at.y);
        frame();
    }
    void pressReturn() {
        host.key(EventKeyboard::KEY_ENTER, true);
        host.key(EventKeyboard::KEY_ENTER, false);
        frame();
    }

    ShellTestHost host;
    Director* director = nullptr;
    LayerColor* game = nullptr;
    EventListenerKeyboard* keyListener = nullptr;
    int touchesHeard = 0;
    int keysHeard = 0;
    int steps = 0;
};

TEST_F(AlertShellTest, AlertsShowOneAtATimeOverTheRunningGameAndCloseByClickOrReturn) {
    const Vec2 corner(5, 5);
    const RGBA white{255, 255, 255, 255};
    EXPECT_EQ(host.pixelAt(5, 5), white);

    MessageBox("The first message", "First");
    MessageBox("The second message", "Second");
    MessageBox("The third message", "Third", "Close");
    EXPECT_EQ(alerts()->size(), 3u);
    const int before = steps;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(steps, before + 5) << "the frame loop runs on under an alert";
    EXPECT_EQ(shownTitle(), "First");
    ASSERT_NE(alerts()->getView(), nullptr);
    EXPECT_EQ(alerts()->getView()->getTitleLabel()->getString(), "First");
    EXPECT_EQ(alerts()->getView()->getMessageLabel()->getString(), "The first message");
    EXPECT_EQ(alerts()->getView()->getButtonLabel()->getString(), "OK");
    const RGBA dimmed = host.pixelAt(5, 5);
    EXPECT_LT(dimmed[0], 200) << "the window is dimmed under the alert";
    EXPECT_GT(dimmed[0], 100);
    // The panel is drawn light in the middle.
    EXPECT_GT(host.pixelAt(kWidth / 2, static_cast<int>(button().y) - 30)[0], 230);

    click(button());
    EXPECT_EQ(shownTitle(), "Second");
    pressReturn();
    EXPECT_EQ(shownTitle(), "Third");
    EXPECT_EQ(alerts()->getView()->getButtonLabel()->getString(), "Close");
    click(button());
    EXPECT_EQ(shownTitle(), "<none>");
    EXPECT_EQ(alerts()->getView(), nullptr);
    EXPECT_EQ(host.pixelAt(5, 5), white);

    EXPECT_EQ(touchesHeard, 0);
    EXPECT_EQ(keysHeard, 0);
    click(corner);
    host.key(EventKeyboard::KEY_ENTER);
    EXPECT_EQ(touchesHeard, 1) << "with no alert the game hears touches again";
    EXPECT_EQ(keysHeard, 1);
}

// Only a press that begins and ends on the button closes the alert; touches
// anywhere reach nothing underneath, and each one the alert took without
// closing is one log line.
TEST_F(AlertShellTest, OnlyAClickOnTheButtonClosesAndNothingReachesTheGame) {
    MessageBox("Read me", "Alert");
    frame();
    const Vec2 ok = button();
    const Vec2 above(ok.x, ok.y - 60);  // on the panel, off the button
    const Vec2 outside(10, 10);
    struct Case {
        const char* name;
        Vec2 down;
        std::vector<Vec2> drags;
        Vec2 up;
        bool closes;
    };
    const Case cases[] = {
        {"outside the panel", outside, {}, outside, false},
        {"on the panel", above, {}, above, false},
        {"onto the button", above, {ok}, ok, false},
        {"off the button", ok, {above}, above, false},
        {"off the button and back", ok, {above, ok}, ok, true},
        {"on the button", ok, {}, ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox("Read me", "Alert");
        frame();
        const size_t count = alerts()->size();
        testing::internal::CaptureStdout();
        host.mouseDown(c.down.x, c.down.y);
        frame();
        EXPECT_EQ(alerts()->getView()->isButtonPressed(), c.down.equals(ok));
        for (const Vec2& at : c.drags) host.mouseDrag(at.x, at.y);
        frame();
        EXPECT_EQ(alerts()->getView()->isButtonPressed(), c.up.equals(ok) && c.down.equals(ok));
        host.mouseUp(c.up.x, c.up.y);
        frame();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(alerts()->size(), c.closes ? count - 1 : count);
        const std::string taken = "went to the alert \"Alert\", not to the game\n";
        size_t lines = 0;
        for (size_t at = log.find(taken); at != std::string::npos; at = log.find(taken, at + 1)) ++lines;
        EXPECT_EQ(lines, c.closes ? 0u : 1u) << log;
    }
    // A Return pressed before the alert showed closes nothing when released.
    while (alerts()->size() > 0) alerts()->dismiss();
    host.key(EventKeyboard::KEY_ENTER, true);
    MessageBox("Read me", "Alert");
    frame();
    host.key(EventKeyboard::KEY_ENTER, false);
    EXPECT_EQ(alerts()->size(), 1u);
    EXPECT_EQ(touchesHeard, 0);
    EXPECT_EQ(keysHeard, 1) << "only the press before the alert";
}

// Panels stay inside the window and their texts inside the panel, wrapped,
// in a large and a small window (after a resize); a text too long for the
// window is cut.
TEST_F(AlertShellTest, LongTextsWrapInsideTheWindow) {
    std::string paragraph;
    for (int i = 0; i < 12; ++i) paragraph += "A sentence of several words that goes on. ";
    std::string book;
    for (int i = 0; i < 6; ++i) book += paragraph;
    const std::string unbroken(400, 'x');
    struct Case {
        const char* name;
        std::string message;
        bool wraps;
    };
    const Case cases[] = {
        {"short", "Saved.", false},
        {"a paragraph", paragraph, true},
        {"no spaces", unbroken, true},
        {"a book", book, true},
    };
    for (const Size& window : {Size(kWidth, kHeight), Size(240, 200)}) {
        // As the game's delegate does when the window's size changes.
        host.resizeWindow(static_cast<int>(window.width), static_cast<int>(window.height));
        director->getOpenGLView()->setFrameSize(window.width, window.height);
        director->getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::NO_BORDER);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(int(window.width)) + " x " +
                         std::to_string(int(window.height)));
            testing::internal::CaptureStdout();
            MessageBox(c.message.c_str(), "The title");
            testing::internal::GetCapturedStdout();
            frame();
            AlertView* view = alerts()->getView();
            ASSERT_NE(view, nullptr);
            const Rect panel = view->getPanelRect();
            EXPECT_GE(panel.getMinX(), 0);
            EXPECT_GE(panel.getMinY(), 0);
            EXPECT_LE(panel.getMaxX(), window.width);
            EXPECT_LE(panel.getMaxY(), window.height);
            Label* message = view->getMessageLabel();
            const Rect text = message->getBoundingBox();
            EXPECT_GE(text.getMinX(), panel.getMinX());
            EXPECT_LE(text.getMaxX(), panel.getMaxX());
            EXPECT_GE(text.getMinY(), view->getButtonRect().getMaxY());
            EXPECT_LE(view->getTitleLabel()->getBoundingBox().getMaxY(), panel.getMaxY());
            const float line =
                Label::createWithSystemFont("x", "Helvetica", message->getSystemFontSize())->getContentSize().height;
            EXPECT_EQ(text.size.height > 1.5f * line, c.wraps) << text.size.height << " for lines of " << line;
            // What does not fit is cut at a character, with an ellipsis.
            const std::string shown = message->getString();
            if (c.message == book) {
                ASSERT_GT(shown.size(), 3u);
                EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
                EXPECT_EQ(c.message.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
            } else if (c.message.size() < 10) {
                EXPECT_EQ(shown, c.message);
            }
            alerts()->dismiss();
        }
    }
}

// On a display of two pixels a point the alert is twice as many pixels:
// panel, button, text and the text's font, as its sizes are points.
TEST_F(AlertShellTest, AlertsAreSizedInPointsOfTheDisplay) {
    host.resizeWindow(900, 1000);
    director->getOpenGLView()->setFrameSize(900, 1000);
    director->getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::NO_BORDER);
    struct Shown {
        Rect panel;
        Rect button;
        float titleHeight;
        float messageFont;
    };
    auto show = [this](float contentScale) {
        host.surface()->setContentScaleFactor(contentScale);
        MessageBox("Saved.", "The title");
        frame();
        AlertView* view = alerts()->getView();
        EXPECT_NE(view, nullptr);
        const Shown shown{view->getPanelRect(), view->getButtonRect(), view->getTitleLabel()->getContentSize().height,
                          view->getMessageLabel()->getSystemFontSize()};
        alerts()->dismiss();
        return shown;
    };
    const Shown single = show(1);
    const Shown doubled = show(2);
    EXPECT_FLOAT_EQ(doubled.panel.size.width, 2 * single.panel.size.width);
    EXPECT_FLOAT_EQ(doubled.button.size.height, 2 * single.button.size.height);
    EXPECT_FLOAT_EQ(doubled.messageFont, 2 * single.messageFont);
    EXPECT_NEAR(doubled.titleHeight, 2 * single.titleHeight, 0.1f * single.titleHeight);
    EXPECT_NEAR(doubled.panel.size.height, 2 * single.panel.size.height, 0.1f * single.panel.size.height);
}

// The alerts' font is loaded off the main thread from the first frame on, at
// every size that an alert of that view can take, so that the first alert of
// a run loads nothing.
TEST_F(AlertShellTest, TheAlertsFontIsLoadedAheadOffTheMainThread) {
    PangoTextRenderer::waitForPreparation();
    const std::string family = PangoTextRenderer::familyFor(AlertView::FONT_NAME, "");
    std::vector<int> loaded;
    for (const PreparedFont& font : PangoTextRenderer::prepared()) {
        EXPECT_NE(font.thread, std::this_thread::get_id()) << font.family << " " << font.pixelSize;
        if (font.family == family) loaded.push_back(font.pixelSize);
    }
    const std::vector<int> sizes = AlertView::fontSizes(director->getOpenGLView()->getContentScaleFactor());
    for (int size : sizes) {
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), size), loaded.end()) << "size " << size;
    }
    // What alerts draw is among them, a long message's smaller size too.
    std::string longMessage;
    for (int i = 0; i < 40; ++i) longMessage += "A sentence of several words that goes on. ";
    for (const std::string& message : {std::string("Saved."), longMessage}) {
        testing::internal::CaptureStdout();
        MessageBox(message.c_str(), "The title");
        testing::internal::GetCapturedStdout();
        frame();
        AlertView* view = alerts()->getView();
        ASSERT_NE(view, nullptr);
        for (Label* label : {view->getTitleLabel(), view->getMessageLabel(), view->getButtonLabel()}) {
            const int size = static_cast<int>(label->getSystemFontSize());
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << label->getString();
        }
        alerts()->dismiss();
    }
}

}  // namespace
}  // namespace ge::test
