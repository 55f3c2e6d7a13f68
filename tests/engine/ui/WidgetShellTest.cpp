// Widgets on the real input path: the window system's mouse on the
// platform's surface view, the GL view's touches, the event dispatcher, a
// button's listener and its callback, and the pressed look on the surface;
// the window system's arrow keys as keyboard events moving focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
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
#include "ui/ZVKTableView.h"

namespace ge::test {
namespace {

// Counts the frames' draws of the nodes of its kind.
class DrawCounter : public Node {
public:
    explicit DrawCounter(int* draws) : _draws(draws) {}
    void draw(Renderer*, const Mat4&, uint32_t) override { ++*_draws; }

private:
    int* _draws;
};

// A window of 320 x 480 pixels showing 160 x 240 design points: two pixels
// a point.
bool launchAtHalfScale(ShellTestHost& host) {
    if (!host.launch(std::make_unique<SurfaceShell>(), Size(320, 480))) return false;
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(160, 240, ResolutionPolicy::SHOW_ALL);
    return true;
}

// One drawn frame, a sixtieth of a second after the last.
void drawFrame(ShellTestHost& host) {
    host.clock().advanceMicroseconds(16667);
    Director::getInstance()->mainLoop();
}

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
    ASSERT_TRUE(launchAtHalfScale(host));
    Director* director = Director::getInstance();
    auto frame = [&] { drawFrame(host); };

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

// A grid of 1,000 cells (250 rows of four 25 x 30 cells) in a table of
// 100 x 120 points: a mouse drag scrolls it, and each frame draws only the
// cells that overlap the table.
TEST(WidgetShellTest, AMouseDragScrollsAThousandCellGridDrawingOnlyTheVisibleCells) {
    ShellTestHost host;
    ASSERT_TRUE(launchAtHalfScale(host));
    Director* director = Director::getInstance();
    auto frame = [&] { drawFrame(host); };
    int draws = 0;
    Scene* scene = Scene::create();
    ui::ZVKTableView* table = ui::ZVKTableView::create();
    table->setContentSize(Size(100, 120));
    table->setPosition(Vec2(80, 120));  // x 30..130, y 60..180
    table->setDataSource([](ui::ZVKTableView*) { return 250; }, [](ui::ZVKTableView*) { return 4; },
                         [&](ui::ZVKTableView*, ui::ZVKTableCell* reusable, int, int) {
                             if (reusable) return reusable;
                             ui::ZVKTableCell* cell = ui::ZVKTableCell::create("", Size(25, 30), Size(), Size());
                             auto* counter = new DrawCounter(&draws);
                             counter->autorelease();
                             cell->addChild(counter);
                             return cell;
                         });
    table->reloadData();
    scene->addChild(table);
    director->runWithScene(scene);
    frame();
    frame();

    // The cells whose rectangles overlap the table's, as the content stands.
    const Rect view(30, 60, 100, 120);
    auto visibleCells = [&] {
        int count = 0;
        for (int row = 0; row < 250; ++row) {
            for (int column = 0; column < 4; ++column) {
                ui::ZVKTableCell* cell = table->getCell(row, column);
                const Vec2 low = cell->convertToWorldSpace(Vec2::ZERO);
                const Vec2 high = cell->convertToWorldSpace(Vec2(25, 30));
                if (low.x < view.getMaxX() && high.x > view.getMinX() && low.y < view.getMaxY() &&
                    high.y > view.getMinY()) {
                    ++count;
                }
            }
        }
        return count;
    };
    draws = 0;
    frame();
    EXPECT_EQ(draws, 16);
    EXPECT_EQ(visibleCells(), 16);

    // Up by 15 points (past the 10-point threshold), then 30 more: the
    // content follows the finger; two window pixels make a point.
    const Vec2 top = table->getInnerContainer()->getPosition();
    host.mouseDown(160, 240);
    host.mouseDrag(160, 210);
    host.mouseDrag(160, 150);
    EXPECT_NEAR(table->getInnerContainer()->getPosition().y - top.y, 45.0f, 0.1f);
    host.mouseUp(160, 150);
    for (int i = 0; i < 120; ++i) {
        draws = 0;
        frame();
        EXPECT_EQ(draws, visibleCells()) << i;
    }
    // The fling carried the content on.
    EXPECT_GT(table->getInnerContainer()->getPosition().y - top.y, 45.0f);
    host.shutDown();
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
