#pragma once
// Text on the headless context: a render fixture that knows the test font
// (DejaVu Sans from Debian's fonts-dejavu-core), drains the autorelease pool
// and checks that no glyph atlas outlives its labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "math/Vec2.h"
#include "scene/Scene.h"
#include "support/RenderTestSupport.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"

namespace ge::test {

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A DejaVu Sans label with its bottom-left corner at (x, y) in the scene;
// null when it cannot be made.
inline Label* addLabel(Scene* scene, const std::string& text, int size, float x, float y) {
    Label* label = Label::createWithTTF(text, kDejaVuSans, static_cast<float>(size));
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(x, y));
    scene->addChild(label);
    return label;
}

class TextTest : public RenderTest {
protected:
    void TearDown() override {
        RenderTest::TearDown();
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u) << "an atlas outlived its labels";
    }

    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // The red channel of every pixel, bottom row first.
    std::vector<int> redChannel() const {
        const std::vector<uint8_t> all = readAll();
        std::vector<int> red(all.size() / 4);
        for (size_t i = 0; i < red.size(); ++i) red[i] = all[i * 4];
        return red;
    }
};

}  // namespace ge::test
