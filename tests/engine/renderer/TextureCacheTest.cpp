// The texture cache: synchronous loads by name and full path, purging, and
// asynchronous loads that call back on later frames, one texture per frame.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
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

    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("\"/ge_test_key\" rc=1 id="), std::string::npos) << info;
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 2 textures"), std::string::npos) << info;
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
