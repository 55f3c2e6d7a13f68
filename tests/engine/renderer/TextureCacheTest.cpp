// The texture cache: synchronous loads by name and full path, purging,
// preloads decoded on worker threads ahead of the loads, and asynchronous
// loads that call back on later frames, one texture per frame.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "TextureReadback.h"
#include "base/Scheduler.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

class TextureCacheTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        files = FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({std::string(GE_TEST_DATA_DIR) + "/", std::string(GE_TEST_DATA_DIR) + "/images/"});
        cache = director->getTextureCache();
        ASSERT_NE(cache, nullptr);
        // The director's statistics glyphs are not part of these counts.
        cache->removeTextureForKey("/ge_fps_images");
    }
    void TearDown() override {
        if (files) files->setSearchPaths(savedPaths);
        RenderTest::TearDown();
    }

    // Runs frames until the outstanding requests are called back. The loader
    // thread's pace depends on the machine's load, so the bound is a generous
    // wall-clock time that only a hung loader reaches.
    void runFramesUntilDone() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (cache->getAsyncRefCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(cache->getAsyncRefCount(), 0) << "asynchronous loads did not finish";
    }

    FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, SynchronousLoadsShareOneTexturePerFullPath) {
    Texture2D* byName = cache->addImage("rgba.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache->addImage("images/rgba.png"), byName);
    EXPECT_EQ(cache->addImage(test::imagePath("rgba.png")), byName);
    EXPECT_EQ(byName->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), byName);
    EXPECT_EQ(cache->getTextureForKey(test::imagePath("rgba.png")), byName);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    // Missing and undecodable files give null and cache nothing.
    EXPECT_EQ(cache->addImage("no_such_file.png"), nullptr);
    EXPECT_EQ(cache->addImage("rgb8x8.rgb"), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    cache->removeTextureForKey("rgba.png");
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), nullptr);
}

TEST_F(TextureCacheTest, PurgeDropsOnlyTexturesNobodyHolds) {
    Texture2D* held = cache->addImage("rgb.png");
    Texture2D* loose = cache->addImage("rgba.png");
    ASSERT_TRUE(held && loose);
    held->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("rgb.png"), held);
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), nullptr);
    held->release();

    // Images in memory are cached under the caller's key.
    test::ImagePtr image = test::loadImage("grey.png");
    Texture2D* keyed = cache->addImage(image.get(), "/ge_test_key");
    EXPECT_EQ(cache->addImage(image.get(), "/ge_test_key"), keyed);
    EXPECT_EQ(cache->getTextureForKey("/ge_test_key"), keyed);

    // A texture made elsewhere is held by the cache under its key; the
    // texture already under a key wins.
    Texture2D* drawn = cache->addImage(image.get(), "/ge_test_other");
    drawn->retain();
    cache->removeTextureForKey("/ge_test_other");
    EXPECT_EQ(cache->addTexture(drawn, "/ge_test_drawn"), drawn);
    EXPECT_EQ(drawn->getReferenceCount(), 2u);
    EXPECT_EQ(cache->addTexture(drawn, "/ge_test_key"), keyed);
    EXPECT_EQ(drawn->getReferenceCount(), 2u);
    drawn->release();
    EXPECT_EQ(cache->getTextureForKey("/ge_test_drawn"), drawn);

    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("\"/ge_test_key\" rc=1 id="), std::string::npos) << info;
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 3 textures"), std::string::npos) << info;
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("rgb.png"), nullptr);
}

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnLaterFramesOnePerFrame) {
    runScene();
    struct Call {
        std::string name;
        Texture2D* texture;
        unsigned frame;
    };
    std::vector<Call> calls;
    auto record = [&](const std::string& name) {
        return [&calls, name, this](Texture2D* t) { calls.push_back({name, t, director->getTotalFrames()}); };
    };
    const char* names[] = {"rgba.png", "rgb.png", "rgba.png", "grey.png", "no_such_file.png", "rgb.jpg"};
    for (const char* name : names) cache->addImageAsync(name, record(name));
    EXPECT_TRUE(calls.empty()) << "no callback before a frame";
    EXPECT_EQ(cache->getAsyncRefCount(), 6);

    runFramesUntilDone();
    ASSERT_EQ(calls.size(), 6u);
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1].frame, calls[i].frame) << "one per frame";
    // Requests are served in order; the same file twice gives one texture.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].name, names[i]);
    EXPECT_NE(calls[0].texture, nullptr);
    EXPECT_EQ(calls[2].texture, calls[0].texture);
    EXPECT_EQ(calls[4].texture, nullptr);
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), calls[0].texture);
    EXPECT_EQ(calls[0].texture->getReferenceCount(), 1u) << "after the frame only the cache holds it";

    // A cached file calls back at once, without scheduling.
    Texture2D* now = nullptr;
    cache->addImageAsync("rgb.png", [&](Texture2D* t) { now = t; });
    EXPECT_EQ(now, cache->getTextureForKey("rgb.png"));
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
}

TEST_F(TextureCacheTest, UnboundLoadsStillCacheTheirTexture) {
    runScene();
    int called = 0;
    cache->addImageAsync("rgba.png", [&](Texture2D*) { ++called; });
    cache->addImageAsync("rgb.png", [&](Texture2D*) { ++called; });
    // Wait for the loader to finish decoding without running a frame, so that
    // both results are queued when they are unbound.
    cache->waitForQuit();
    cache->unbindAllImageAsync();
    runFramesUntilDone();
    EXPECT_EQ(called, 0);
    EXPECT_NE(cache->getTextureForKey("rgba.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("rgb.png"), nullptr);

    // After the loader quit, a new request starts a new one.
    Texture2D* got = nullptr;
    cache->addImageAsync("grey.png", [&](Texture2D* t) { got = t; });
    cache->waitForQuit();
    cache->unbindImageAsync("rgb.png");  // another path: grey.png keeps its callback
    runFramesUntilDone();
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(got, cache->getTextureForKey("grey.png"));
}

// Preloaded files are decoded on worker threads and only uploaded by the
// loads that ask for them: the same textures as loads without preloading;
// files that fail give null as they would; what no load took goes with the
// preloads; cached files are not preloaded again.
TEST_F(TextureCacheTest, PreloadedFilesGiveTheTexturesOfSynchronousLoads) {
    const std::vector<std::string> names = {"rgba.png", "v2_rgba8888_mips.pvr.gez", "rgb.jpg", "palette_trns.png"};
    struct Expected {
        int wide, high;
        Texture2D::PixelFormat format;
        bool premultiplied;
        std::vector<uint8_t> pixels;
    };
    std::vector<Expected> expected;
    for (const std::string& name : names) {
        Texture2D* texture = cache->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        expected.push_back({texture->getPixelsWide(), texture->getPixelsHigh(), texture->getPixelFormat(),
                            texture->hasPremultipliedAlpha(),
                            test::readTexture(texture->getName(), texture->getPixelsWide(), texture->getPixelsHigh())});
        cache->removeTextureForKey(name);
    }

    const int64_t imageBytes = Image::getLiveBytes();
    std::vector<std::string> preloads = names;
    for (const char* other : {"no_such_file.png", "rgb8x8.rgb", "grey.png"}) preloads.push_back(other);
    cache->preloadImages(preloads);
    EXPECT_TRUE(cache->isPreloading());
    for (size_t i = 0; i < names.size(); ++i) {
        Texture2D* texture = cache->addImage(names[i]);
        ASSERT_NE(texture, nullptr) << names[i];
        EXPECT_EQ(texture->getPixelsWide(), expected[i].wide) << names[i];
        EXPECT_EQ(texture->getPixelsHigh(), expected[i].high) << names[i];
        EXPECT_EQ(texture->getPixelFormat(), expected[i].format) << names[i];
        EXPECT_EQ(texture->hasPremultipliedAlpha(), expected[i].premultiplied) << names[i];
        EXPECT_EQ(test::readTexture(texture->getName(), expected[i].wide, expected[i].high), expected[i].pixels)
            << names[i];
        EXPECT_EQ(cache->addImage(names[i]), texture);
    }
    EXPECT_EQ(cache->addImage("no_such_file.png"), nullptr);
    EXPECT_EQ(cache->addImage("rgb8x8.rgb"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("rgb8x8.rgb"), nullptr);

    // grey.png was never asked for: it goes with the preloads.
    cache->endPreloading();
    EXPECT_FALSE(cache->isPreloading());
    EXPECT_EQ(Image::getLiveBytes(), imageBytes);
    EXPECT_EQ(cache->getTextureForKey("grey.png"), nullptr);

    cache->preloadImages(names);
    EXPECT_FALSE(cache->isPreloading()) << "every one of them is cached";
}

// The loader thread is joined when the cache goes away, also with requests
// still queued and results not yet delivered.
TEST_F(TextureCacheTest, DestroyingTheCacheJoinsTheLoader) {
    runScene();
    auto* own = new TextureCache();
    int called = 0;
    for (const char* name : {"rgba.png", "rgb.png", "grey.png", "rgb.jpg"}) {
        own->addImageAsync(name, [&](Texture2D*) { ++called; });
    }
    pass();
    own->release();  // joins; undelivered results are dropped
    for (int i = 0; i < 3; ++i) pass();  // the step is no longer scheduled
    EXPECT_LE(called, 1);
}

}  // namespace
}  // namespace ge
