// The sheets and pictures of the screen on show: what the next names do not
// hold goes, what they hold stays the same texture, what others added stays,
// missing files are logged and passed, and a slice of time never waits for a
// decoding nor starts an upload it cannot hold.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ScreenTestSupport.h"
#include "common/ScreenPictures.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites/SpriteFrameCache.h"

namespace game_test {
namespace {

constexpr double kAll = std::numeric_limits<double>::infinity();

class ScreenPicturesTest : public ScreenTest {
protected:
    ge::Texture2D* cached(const std::string& file) const {
        return director->getTextureCache()->getTextureForKey(ge::FileUtils::getInstance()->fullPathForFilename(file));
    }
    static bool sheetLoaded(const std::string& sheet) {
        return ge::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet);
    }
    ScreenPictures pictures;
};

TEST_F(ScreenPicturesTest, WhatTheNextNamesDoNotHoldGoesAndTheRestStays) {
    loadSheets({"buttons_2"});  // added by another
    testing::internal::CaptureStdout();
    pictures.show({"menu_bg.png", "buttons_1.plist", "no_such_sheet.plist", "no_such_picture.png", "buttons_1.plist"});
    EXPECT_TRUE(pictures.load(kAll));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pictures.held(),
              (std::vector<std::string>{"menu_bg.png", "buttons_1.plist", "no_such_sheet.plist", "no_such_picture.png"}));
    for (const char* missing : {"no_such_sheet.plist", "no_such_picture.png"}) {
        const std::string line = std::string("the picture ") + missing;
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once: " << log;
    }
    EXPECT_TRUE(sheetLoaded("buttons_1.plist"));
    ASSERT_NE(cached("menu_bg.png"), nullptr);
    ge::Texture2D* kept = cached("buttons_1.pvr.gez");
    ASSERT_NE(kept, nullptr);
    kept->retain();  // so that another texture could not take its address

    pictures.show({"buttons_1.plist", "buttons_3.plist"});
    EXPECT_EQ(cached("menu_bg.png"), nullptr);
    EXPECT_EQ(cached("buttons_1.pvr.gez"), kept);
    EXPECT_TRUE(sheetLoaded("buttons_1.plist"));
    EXPECT_TRUE(sheetLoaded("buttons_2.plist")) << "not its to let go";
    EXPECT_FALSE(pictures.isLoaded("buttons_3.plist")) << "until loaded";
    EXPECT_TRUE(pictures.load(kAll));
    EXPECT_TRUE(pictures.isLoaded("buttons_3.plist"));
    EXPECT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_ok_0.png"), nullptr);

    pictures.show({});
    frame();  // the frames made meanwhile leave the autorelease pool
    EXPECT_EQ(cached("buttons_1.pvr.gez"), nullptr);
    EXPECT_EQ(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_return_0.png"), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "held by nothing but this test";
    kept->release();
}

// A slice leaves a sheet whose decoding runs for a later slice (the first
// slice comes right after the decoding began: a sheet of megabytes is not
// decoded by then).
TEST_F(ScreenPicturesTest, ASliceNeverWaitsForADecoding) {
    ge::TextureCache* cache = director->getTextureCache();
    pictures.show({"c_5_ani.plist"});
    EXPECT_TRUE(cache->isPreloading());
    EXPECT_FALSE(pictures.load(0.006));
    EXPECT_FALSE(pictures.isLoaded("c_5_ani.plist"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pictures.load(0.006) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pictures.isLoaded("c_5_ani.plist"));
    cache->endPreloading();
}

// A slice starts no upload that it cannot hold: one shorter than any upload
// adds the first picture whose decoding has ended, and no other after it;
// the next slice the next.
TEST_F(ScreenPicturesTest, ASliceShorterThanAnUploadAddsOnePicture) {
    ge::TextureCache* cache = director->getTextureCache();
    const std::vector<std::string> sheets = {"buttons_1.plist", "buttons_2.plist", "buttons_3.plist"};
    pictures.show(sheets);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const char* texture : {"buttons_1.pvr.gez", "buttons_2.pvr.gez", "buttons_3.pvr.gez"}) {
        const std::string path = ge::FileUtils::getInstance()->fullPathForFilename(texture);
        while (cache->isPreloadPending(path) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (size_t slice = 1; slice <= sheets.size(); ++slice) {
        SCOPED_TRACE("slice " + std::to_string(slice));
        EXPECT_EQ(pictures.load(1e-9), slice == sheets.size());
        for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(sheetLoaded(sheets[i]), i < slice) << sheets[i];
    }
    cache->endPreloading();
}

}  // namespace
}  // namespace game_test
