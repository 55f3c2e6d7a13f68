// Pictures from web addresses: what the node shows and where, the disk cache
// and its replacement, and answers that are refused or come too late.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "FakePictureHost.h"
#include "engine/platform/TempFolder.h"
#include "network/HttpClient.h"
#include "files/FileUtils.h"
#include "services/MD5.h"
#include "services/ZVKSpriteURL.h"
#include "sprites/Sprite.h"
#include "support/RenderTestSupport.h"

using game_test::FakePictureHost;
using ge::test::RGBA;
using ge::test::ScriptedReply;

namespace {

const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kBackground{0, 0, 0, 255};

class PictureTest : public ge::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        ge::network::HttpClient::getInstance()->setTimeoutsForTesting(1, 2);
        // Given without the final slash, as the game context gives it.
        directory = cache.path().substr(0, cache.path().size() - 1);
        ZVKSpriteURL::setCacheDirectory(directory);
        scene = runScene();
    }
    void TearDown() override {
        ge::network::HttpClient::destroyInstance();
        ZVKSpriteURL::setCacheDirectory("");
        host.stop();
        RenderTest::TearDown();
    }

    // A node of 16 x 16 points at the middle of the surface, on the stage.
    ZVKSpriteURL* place(const std::string& path) {
        ZVKSpriteURL* node = ZVKSpriteURL::create(host.url(path), ge::Size(16, 16));
        node->setPosition(ge::Vec2(32, 32));
        scene->addChild(node);
        return node;
    }
    // Frames until the node has taken an answer (each answer on stage shows
    // the cache again, with a new picture sprite).
    bool answered(ZVKSpriteURL* node, ge::Sprite* before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (node->getPicture() == before || node->getPicture() == nullptr) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string cacheFile(const std::string& path) const { return cache / md5(host.url(path)); }
    std::string bytesOf(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The colour drawn at (x, y) after one more frame.
    RGBA drawnAt(int x, int y) {
        pass();
        return pixelAt(x, y);
    }

    ge::test::TempFolder cache;
    std::string directory;
    FakePictureHost host;
    ge::Scene* scene = nullptr;
};

TEST_F(PictureTest, ShowsThePictureStretchedOverTheNodeAndCentredOnIt) {
    struct Case {
        const char* path;
        std::string bytes;
    };
    const Case cases[] = {
        {"/wide.png", FakePictureHost::png(8, 4, kRed)},
        {"/photo.jpg", FakePictureHost::jpeg(4, 8, kRed)},
        {"/avatar.webp", FakePictureHost::webp(3, 3, kRed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host.put(c.path, c.bytes);
        ZVKSpriteURL* node = place(c.path);
        EXPECT_EQ(node->getCacheName(), md5(host.url(c.path)));
        EXPECT_EQ(node->getCacheDirectoryOfNode(), directory + "/");
        EXPECT_EQ(node->getPicture(), nullptr);
        ASSERT_TRUE(answered(node, nullptr));

        // A JPEG named by the digest alone.
        EXPECT_EQ(bytesOf(cacheFile(c.path)).rfind("\xFF\xD8\xFF", 0), 0u);
        // 16 x 16 around (32, 32): pixels 24 to 39 in both directions.
        EXPECT_TRUE(ge::test::near(drawnAt(24, 24), kRed, 8));
        EXPECT_TRUE(ge::test::near(drawnAt(39, 39), kRed, 8));
        EXPECT_TRUE(ge::test::near(drawnAt(39, 24), kRed, 8));
        EXPECT_EQ(drawnAt(23, 32), kBackground);
        EXPECT_EQ(drawnAt(32, 40), kBackground);
        node->removeFromParent();
    }
}

// A second node of the same address shows the cached picture at once, before
// any answer, from the one file both share.
TEST_F(PictureTest, NodesOfOneAddressShareTheCachedPicture) {
    host.put("/a.png", FakePictureHost::png(4, 4, kRed));
    ZVKSpriteURL* first = place("/a.png");
    ASSERT_TRUE(answered(first, nullptr));
    ZVKSpriteURL* second = ZVKSpriteURL::create(host.url("/a.png"), ge::Size(176, 176));
    ASSERT_NE(second->getPicture(), nullptr);
    EXPECT_EQ(second->getCacheName(), first->getCacheName());
    EXPECT_FLOAT_EQ(second->getPicture()->getScaleX(), 176.0f / 4.0f);
    EXPECT_TRUE(second->getAnchorPointInPoints().equals(ge::Vec2::ZERO));
    EXPECT_TRUE(second->getAnchorPoint().equals(ge::Vec2(0.5f, 0.5f)));
}

// Each entrance asks again; a changed picture replaces the cached one and
// the texture of the old one is not shown again.
TEST_F(PictureTest, AChangedPictureReplacesTheCachedOne) {
    host.put("/me.png", FakePictureHost::png(4, 4, kRed));
    ZVKSpriteURL* node = place("/me.png");
    ASSERT_TRUE(answered(node, nullptr));
    EXPECT_TRUE(ge::test::near(drawnAt(32, 32), kRed, 8));

    host.put("/me.png", FakePictureHost::png(4, 4, kBlue));
    node->retain();
    node->removeFromParent();
    ge::Sprite* before = node->getPicture();
    scene->addChild(node);
    node->release();
    ASSERT_TRUE(answered(node, before));
    EXPECT_TRUE(ge::test::near(drawnAt(32, 32), kBlue, 8));
    EXPECT_EQ(host.requestsFor("/me.png"), 2u);
}

// Answers that are no picture, too large or from elsewhere: nothing is
// written and the cached picture stays.
TEST_F(PictureTest, RefusedAnswersKeepTheCachedPicture) {
    std::string tooLarge = FakePictureHost::png(4, 4, kBlue);
    tooLarge.resize(ZVKSpriteURL::kMaxPictureBytes + 1, '\0');
    std::string tooWide = FakePictureHost::png(4, 4, kBlue);
    tooWide[16] = 0, tooWide[17] = 0, tooWide[18] = 0x13, tooWide[19] = 0x88;  // 5000 pixels wide
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += std::string(64, '\0');
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"a web page", ScriptedReply(200, "<html>not a picture</html>")},
        {"a GIF", ScriptedReply(200, "GIF89a\x01\0\x01\0\0\0\0;")},
        {"a TIFF", ScriptedReply(200, tiff)},
        {"a damaged PNG", ScriptedReply(200, FakePictureHost::png(4, 4, kBlue).substr(0, 40))},
        {"too many bytes", ScriptedReply(200, tooLarge)},
        {"too many pixels", ScriptedReply(200, tooWide)},
        {"not found", ScriptedReply(404, FakePictureHost::png(4, 4, kBlue))},
        {"a redirect to a file", ScriptedReply(302, "", {"Location: file:///etc/passwd"})},
        {"a redirect to ftp", ScriptedReply(302, "", {"Location: ftp://127.0.0.1/a.png"})},
    };
    host.put("/p.png", FakePictureHost::png(4, 4, kRed));
    ZVKSpriteURL* node = place("/p.png");
    ASSERT_TRUE(answered(node, nullptr));
    const std::string cached = bytesOf(cacheFile("/p.png"));
    node->retain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.answer("/p.png", c.reply);
        node->removeFromParent();
        ge::Sprite* before = node->getPicture();
        scene->addChild(node);
        ASSERT_TRUE(answered(node, before));
        EXPECT_EQ(bytesOf(cacheFile("/p.png")), cached);
        EXPECT_TRUE(ge::test::near(drawnAt(32, 32), kRed, 8));
    }
    node->release();
}

TEST_F(PictureTest, OnlyWebAddressesAreFetched) {
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "data:image/png;base64,AAAA",
                                "/etc/passwd", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(address);
        ZVKSpriteURL* node = ZVKSpriteURL::create(address, ge::Size(16, 16));
        const int references = node->getReferenceCount();
        scene->addChild(node);
        EXPECT_EQ(node->getReferenceCount(), references + 1);  // the parent's, no request's
        node->removeFromParent();
    }
    ge::network::HttpClient::destroyInstance();
}

// An answer that comes while the node is off the stage is dropped; each
// request holds the node until its answer, and gives it back after.
TEST_F(PictureTest, AnswersOffStageAreDroppedAndTheNodeIsReleased) {
    host.answer("/slow.png", ScriptedReply(200, FakePictureHost::png(4, 4, kRed)).delayed(150));
    ZVKSpriteURL* node = place("/slow.png");
    node->retain();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_TRUE(host.waitForRequests(1));
    node->removeFromParent();
    // Entered twice more before any answer: two more requests.
    scene->addChild(node);
    node->removeFromParent();
    scene->addChild(node);
    node->removeFromParent();
    EXPECT_EQ(node->getReferenceCount(), 1 + 3);
    ASSERT_TRUE(runUntil([&] { return node->getReferenceCount() == 1; }));
    EXPECT_EQ(host.requestsFor("/slow.png"), 3u);
    EXPECT_EQ(node->getPicture(), nullptr);
    EXPECT_FALSE(ge::FileUtils::getInstance()->isFileExist(cacheFile("/slow.png")));
    node->release();
}

// Without a cache directory nothing is written or shown, but the picture is
// still asked for.
TEST_F(PictureTest, WithoutACacheDirectoryNothingIsKept) {
    ZVKSpriteURL::setCacheDirectory("");
    host.put("/n.png", FakePictureHost::png(4, 4, kRed));
    ZVKSpriteURL* node = place("/n.png");
    EXPECT_EQ(node->getCacheDirectoryOfNode(), "");
    node->retain();
    ASSERT_TRUE(runUntil([&] { return host.requestsFor("/n.png") == 1 && node->getReferenceCount() == 2; }));
    EXPECT_EQ(node->getPicture(), nullptr);
    node->release();
}

}  // namespace
