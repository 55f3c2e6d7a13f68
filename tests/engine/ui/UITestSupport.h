#pragma once
// Widgets on the headless context: a running scene on the 64 x 64 surface
// (one design point per pixel), touches handed to the GL view the way the
// platform hands them, textures and sprite frames made from pixels in memory,
// and a recorder of touch callbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites/SpriteFrameCache.h"
#include "support/RenderTestSupport.h"
#include "ui/Widget.h"

namespace ge::test {

// A point as text, for failure messages.
inline std::string text(const Vec2& v) { return std::to_string(v.x) + ", " + std::to_string(v.y); }

class UITest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScene();
    }

    void TearDown() override {
        // The GL views share one table of touches: none may stay down.
        if (_down) cancel(_last);
        SpriteFrameCache::destroyInstance();
        RenderTest::TearDown();
    }

    // Touches in scene points (origin bottom-left), one finger.
    void down(const Vec2& p) {
        _down = true;
        handTo(&GLView::handleTouchesBegin, p);
    }
    void move(const Vec2& p) { handTo(&GLView::handleTouchesMove, p); }
    void up(const Vec2& p) {
        handTo(&GLView::handleTouchesEnd, p);
        _down = false;
    }
    void cancel(const Vec2& p) {
        handTo(&GLView::handleTouchesCancel, p);
        _down = false;
    }
    void tap(const Vec2& p) {
        down(p);
        up(p);
    }

    // Draws one frame and reads the pixel at (x, y), y from the bottom.
    RGBA drawnPixel(int x, int y) {
        pass();
        return pixelAt(x, y);
    }

    // A cached texture of w x h pixels given top row first, nearest filtering.
    Texture2D* makeTexture2D(const std::string& key, int w, int h, const std::vector<RGBA>& pixels) {
        auto* image = new Image();
        image->initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                               static_cast<ssize_t>(pixels.size() * 4), w, h, 8, true);
        Texture2D* texture = director->getTextureCache()->addImage(image, key);
        image->release();
        texture->setAliasTexParameters();
        return texture;
    }

    // Puts a frame of the whole texture into the sprite-frame cache.
    void addFrame(const std::string& name, Texture2D* texture) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
        ValueMap frame{{"frame", Value("{{0,0}," + size + "}")},
                       {"offset", Value("{0,0}")},
                       {"sourceSize", Value(size)},
                       {"rotated", Value(false)}};
        ValueMap frames{{name, Value(frame)}};
        ValueMap metadata{{"format", Value(2)}};
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
            ValueMap{{"frames", Value(frames)}, {"metadata", Value(metadata)}}, texture);
    }

    // Writes a PNG of w x h pixels (top row first) into a folder of the test's
    // own; returns its path.
    std::string writePng(const std::string& file, int w, int h, const std::vector<RGBA>& pixels) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path dir = std::filesystem::path(GE_BINARY_DIR) / "test_ui_scratch" /
                                          (std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::create_directories(dir);
        const std::string path = (dir / file).string();
        auto* image = new Image();
        image->initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                               static_cast<ssize_t>(pixels.size() * 4), w, h, 8, false);
        EXPECT_TRUE(image->saveToFile(path, false)) << path;
        image->release();
        return path;
    }

    // A frame of w x h pixels of one colour.
    void addSolidFrame(const std::string& name, int w, int h, const RGBA& colour) {
        addFrame(name, makeTexture2D("frame texture " + name, w, h,
                                     std::vector<RGBA>(static_cast<size_t>(w * h), colour)));
    }

    Scene* scene = nullptr;

private:
    void handTo(void (GLView::*handle)(int, intptr_t[], float[], float[]), const Vec2& p) {
        _last = p;
        intptr_t id = 7;
        float x = p.x;
        float y = static_cast<float>(kHeight) - p.y;
        (view->*handle)(1, &id, &x, &y);
    }

    bool _down = false;
    Vec2 _last;
};

// A new autoreleased widget or sprite of a test's own subclass, initialised.
template <class T, class... Args>
T* make(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->init();
    object->autorelease();
    return object;
}

// The touch events a widget's callback saw, as letters (B, M, E, C) each
// followed by + or - for the pressed state at that moment.
class TouchLog {
public:
    void attach(ui::Widget* widget) {
        widget->addTouchEventListener([this, widget](Ref* sender, ui::Widget::TouchEventType type) {
            EXPECT_EQ(sender, widget);
            static const char kLetters[] = "BMEC";
            text += kLetters[static_cast<int>(type)];
            text += widget->isHighlighted() ? '+' : '-';
        });
    }
    std::string text;
};

}  // namespace ge::test
