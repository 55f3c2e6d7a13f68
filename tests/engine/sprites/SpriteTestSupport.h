#pragma once
// Drawing sprites on the headless context: a fixture that also empties the
// sprite-frame and animation caches, a scratch folder for generated sheets,
// and textures made from pixels in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "director/Director.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites/AnimationCache.h"
#include "sprites/SpriteFrameCache.h"
#include "support/RenderTestSupport.h"

namespace ge::test {

class SpriteTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir = std::filesystem::path(GE_BINARY_DIR) / "test_sprites_scratch" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        RenderTest::TearDown();
    }

    // What the end of a frame does: autoreleased objects are let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    TextureCache* textures() const { return director->getTextureCache(); }

    // An RGBA image of w x h pixels given top row first.
    static Image* makeImage(int w, int h, const std::vector<RGBA>& pixels, bool premultiplied = true) {
        auto* image = new Image();
        image->initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                               static_cast<ssize_t>(pixels.size() * 4), w, h, 8, premultiplied);
        image->autorelease();
        return image;
    }

    // A cached texture of w x h pixels (top row first) with nearest filtering.
    Texture2D* makeTexture2D(const std::string& key, int w, int h, const std::vector<RGBA>& pixels,
                             bool premultiplied = true) {
        Texture2D* texture = textures()->addImage(makeImage(w, h, pixels, premultiplied), key);
        texture->setAliasTexParameters();
        return texture;
    }

    Texture2D* makeSolid(const std::string& key, int w, int h, const RGBA& colour, bool premultiplied = true) {
        return makeTexture2D(key, w, h, std::vector<RGBA>(static_cast<size_t>(w * h), colour), premultiplied);
    }

    // Writes a PNG (top row first) into the scratch folder; returns its path.
    std::string writePng(const std::string& file, int w, int h, const std::vector<RGBA>& pixels) {
        const std::string path = (dir / file).string();
        EXPECT_TRUE(makeImage(w, h, pixels, false)->saveToFile(path, false)) << path;
        return path;
    }

    std::string writeText(const std::string& file, const std::string& text) {
        const std::string path = (dir / file).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }

    std::filesystem::path dir;
};

}  // namespace ge::test
