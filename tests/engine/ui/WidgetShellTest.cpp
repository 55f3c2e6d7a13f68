// Widgets on the real input path: the window system's mouse on the
// platform's surface view, the GL view's touches, the event dispatcher, a
// button's listener and its callback, and the pressed look on the surface;
// the window system's arrow keys as keyboard events moving focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "sprites/SpriteFrameCache.h"
#include "support/ShellTestHost.h"
#include "ui/Button.h"
#include "ui/Layout.h"

namespace ge::test {
namespace {

// A sprite frame of one colour.
void addSolidFrame(const std::string& name, int w, int h, const RGBA& colour) {
    std::vector<RGBA> pixels(static_cast<size_t>(w * h), colour);
    auto* image = new Image();
    image->initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                           static_cast<ssize_t>(pixels.size() * 4), w, h, 8, true);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, name);
    image->release();
    const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
    ValueMap frame{{"frame", Value("{{0,0}," + size + "}")}, {"sourceSize", Value(size)}, {"offset", Value("{0,0}")}};
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        ValueMap{{"frames", Value(ValueMap{{name, Value(frame)}})}, {"metadata", Value(ValueMap{{"format", Value(1)}})}},
        texture);
}

TEST(WidgetShellTest, AMouseClickOnTheSurfaceReachesTheButtonsCallback) {
    ShellTestHost host;
    ASSERT_TRUE(host.launch(std::make_unique<SurfaceShell>(), Size(320, 480)));
    Director* director = Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(160, 240, ResolutionPolicy::SHOW_ALL);
    auto frame = [&] {
        host.clock().advanceMicroseconds(16667);
        director->mainLoop();
    };

    const RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    addSolidFrame("up", 40, 20, red);
    addSolidFrame("down", 40, 20, blue);
    Scene* scene = Scene::create();
    ui::Button* button = ui::Button::create("up", "down", "", ui::TextureResType::PLIST);
    // Design points (100, 60): two pixels each, from the window's top-left
    // (200, 480 - 120).
    button->setPosition(Vec2(100, 60));
    scene->addChild(button);
    std::string seen;
    button->addTouchEventListener([&](Ref* sender, ui::Widget::TouchEventType type) {
        EXPECT_EQ(sender, button);
        seen += "BMEC"[static_cast<int>(type)];
    });
    director->runWithScene(scene);
    frame();
    frame();
    EXPECT_EQ(host.pixelAt(200, 360), red);

    // A press beside the button is not the button's.
    host.mouseDown(200, 300);
    host.mouseUp(200, 300);
    EXPECT_EQ(seen, "");

    host.mouseDown(190, 355);
    frame();
    EXPECT_EQ(host.pixelAt(200, 360), blue);
    host.mouseDrag(210, 365);
    host.mouseUp(210, 365);
    frame();
    EXPECT_EQ(seen, "BME");
    EXPECT_EQ(host.pixelAt(200, 360), red);

    // Dragged off before the release: cancelled.
    seen.clear();
    host.mouseDown(200, 360);
    host.mouseDrag(10, 10);
    host.mouseUp(10, 10);
    EXPECT_EQ(seen, "BMC");

    host.shutDown();
    SpriteFrameCache::destroyInstance();
}

TEST(WidgetShellTest, ArrowKeysArriveAsKeyboardEventsAndMoveFocus) {
    ShellTestHost host;
    ASSERT_TRUE(host.launch(std::make_unique<SurfaceShell>(), Size(320, 480)));
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    ui::Layout* row = ui::Layout::create();
    row->setLayoutType(ui::Layout::Type::HORIZONTAL);
    row->setContentSize(Size(300, 50));
    for (const char* name : {"a", "b", "c"}) {
        ui::Widget* widget = ui::Widget::create();
        widget->setName(name);
        row->addChild(widget);
    }
    scene->addChild(row);
    director->runWithScene(scene);
    host.frame(2);

    std::string keys;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) { keys += "+" + std::to_string(code); };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { keys += "-" + std::to_string(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);

    auto focused = [] {
        ui::Widget* widget = ui::Widget::getCurrentFocusedWidget();
        return widget ? widget->getName() : std::string();
    };
    auto* first = static_cast<ui::Widget*>(row->getChildByName("a"));
    first->dispatchFocusEvent(nullptr, first);
    ui::Widget::enableDpadNavigation(true);
    const std::pair<int, const char*> steps[] = {{EventKeyboard::KEY_RIGHT_ARROW, "b"},
                                                 {EventKeyboard::KEY_RIGHT_ARROW, "c"},
                                                 {EventKeyboard::KEY_UP_ARROW, "c"},
                                                 {EventKeyboard::KEY_LEFT_ARROW, "b"}};
    for (const auto& [code, expected] : steps) {
        host.key(code);
        host.key(code, false);
        EXPECT_EQ(focused(), expected) << code;
    }
    EXPECT_EQ(keys, "+2-2+2-2+3-3+1-1");

    // Switched off, the keys still arrive but focus stays.
    ui::Widget::enableDpadNavigation(false);
    host.key(EventKeyboard::KEY_LEFT_ARROW);
    EXPECT_EQ(focused(), "b");
    EXPECT_EQ(keys, "+2-2+2-2+3-3+1-1+1");

    director->getEventDispatcher()->removeEventListener(listener);
    ui::Widget* last = ui::Widget::getCurrentFocusedWidget();
    last->dispatchFocusEvent(last, nullptr);
    host.shutDown();
}

}  // namespace
}  // namespace ge::test
