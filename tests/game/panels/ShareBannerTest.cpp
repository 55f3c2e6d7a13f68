// The score sharing panel: it pops up over a mask, writes the card (and only
// the card) as a PNG that reloads to the card's pixels, enables sharing only
// once that file is written, and closes by either button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "model/User.h"
#include "panels/ShareBanner.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "sprites/RenderTexture.h"
#include "renderer/Renderer.h"
#include "scene/Layer.h"
#include "scenes/BaseScene.h"
#include "text/Label.h"
#include "ui/Button.h"

namespace {

class ShareBannerTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"score_scene"});
        writeBoardPicture();
        context->getUser()->setLastScore(1234567);
        scene = runScreen(BaseScene::create());
    }

    // The board's picture as the board leaves it: 750 x 850, green with a
    // magenta top half.
    void writeBoardPicture() {
        const int w = 750, h = 850;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                const bool top = y < h / 2;
                p[0] = top ? 220 : 40;
                p[1] = top ? 30 : 200;
                p[2] = top ? 200 : 60;
                p[3] = 255;
            }
        }
        auto* image = new ge::Image();
        ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8));
        ASSERT_TRUE(image->saveToFile(writable() + ShareBanner::BOARD_PICTURE_FILE, false));
        image->release();
    }
    std::string writable() const { return ge::FileUtils::getInstance()->getWritablePath(); }

    ge::RefPtr<ShareBanner> open() {
        ge::RefPtr<ShareBanner> banner = ShareBanner::create();
        scene->getBannerLayer()->addChild(banner.get());
        banner->show();
        return banner;
    }

    // The card drawn on its own, at its size, straight into a texture. The
    // panel's corner on the screen lies half a point above a whole point
    // (the window is 1363 high), and so does the card in the saved picture.
    std::vector<uint8_t> cardAlone(ShareBanner* banner) {
        ge::RefPtr<ge::RenderTexture> target = ge::RenderTexture::create(720, 1068);
        target->beginWithClear(0, 0, 0, 0);
        ge::Mat4 halfUp = ge::Mat4::IDENTITY;
        halfUp.translate(0, 0.5f, 0);
        banner->getCard()->visit(director->getRenderer(), halfUp, ge::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        frame();
        ge::Image* image = target->newImage(true);
        std::vector<uint8_t> pixels(image->getData(), image->getData() + image->getDataLen());
        image->release();
        return pixels;
    }

    ge::Vec2 middleOf(ge::Node* node) {
        return node->convertToWorldSpace(ge::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }

    BaseScene* scene = nullptr;
};

TEST_F(ShareBannerTest, TheSavedPictureIsTheCardAlone) {
    ge::RefPtr<ShareBanner> banner = open();
    EXPECT_EQ(sounds.count("ribbon.mp3"), 1);
    EXPECT_EQ(sounds.count("banner.mp3"), 1);
    EXPECT_TRUE(scene->hasBanner());
    EXPECT_EQ(banner->getScale(), 0.0f);
    ASSERT_NE(banner->getShareButton(), nullptr);
    EXPECT_FALSE(banner->getShareButton()->isEnabled()) << "nothing to share yet";

    bool scoreShown = false;
    for (ge::Node* child : banner->getCard()->getChildren()) {
        auto* label = dynamic_cast<ge::Label*>(child);
        if (label && label->getString() == "1,234,567") scoreShown = true;
    }
    EXPECT_TRUE(scoreShown);

    run(0.15f);
    EXPECT_GT(banner->getScale(), 0.5f);
    run(0.2f);
    EXPECT_EQ(banner->getScale(), 1.0f);
    const std::string path = ShareBanner::screenshotPath();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(banner->getShareButton()->isEnabled());

    auto* saved = new ge::Image();
    ASSERT_TRUE(saved->initWithImageFile(path));
    ASSERT_EQ(saved->getWidth(), 720);
    ASSERT_EQ(saved->getHeight(), 1068);
    ASSERT_EQ(saved->getDataLen(), 720 * 1068 * 4);
    const std::vector<uint8_t> card = cardAlone(banner.get());
    ASSERT_EQ(card.size(), static_cast<size_t>(saved->getDataLen()));
    // The file holds the card's premultiplied pixels, which the reader
    // premultiplies once more; opaque pixels come back as they were.
    size_t opaque = 0, clear = 0, different = 0;
    const uint8_t* file = saved->getData();
    for (size_t p = 0; p < card.size(); p += 4) {
        const int alpha = card[p + 3];
        if (alpha == 0) ++clear;
        if (alpha == 255) ++opaque;
        for (size_t c = 0; c < 4; ++c) {
            const int expected = c == 3 ? alpha : (card[p + c] * alpha + 127) / 255;
            if (std::abs(int(file[p + c]) - expected) > 3) ++different;
        }
    }
    saved->release();
    EXPECT_LE(different, card.size() / 1000) << "the picture is not the card";
    EXPECT_GT(opaque, card.size() / 4 * 9 / 10) << "the card fills its picture";
    // The board's picture shows in the middle; the confetti (above the card)
    // and the buttons (below it) are not in the picture.
    const uint8_t* middle = &card[(static_cast<size_t>(1068 - 1 - 700) * 720 + 360) * 4];
    EXPECT_EQ(middle[0], 220);
    EXPECT_EQ(middle[1], 30);
}

TEST_F(ShareBannerTest, AFailedWriteLeavesSharingOff) {
    std::filesystem::remove_all(writable() + "upcache");
    folder.write(writable().substr(folder.path().size()) + "upcache", "not a folder");
    ge::RefPtr<ShareBanner> banner = open();
    run(0.35f);
    EXPECT_FALSE(std::filesystem::exists(ShareBanner::screenshotPath()));
    ASSERT_NE(banner->getShareButton(), nullptr);
    EXPECT_FALSE(banner->getShareButton()->isEnabled());
    tap(middleOf(banner->getShareButton()));
    EXPECT_TRUE(scene->hasBanner()) << "a disabled button does nothing";
}

TEST_F(ShareBannerTest, EitherButtonClosesThePanel) {
    for (const int tag : {ShareBanner::SHARE_BUTTON_TAG, ShareBanner::CLOSE_BUTTON_TAG}) {
        SCOPED_TRACE(tag);
        sounds.effects.clear();
        ge::RefPtr<ShareBanner> banner = open();
        run(0.35f);
        ge::Node* button = banner->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        tap(middleOf(button));
        EXPECT_EQ(sounds.count("button_0.mp3"), 1);
        EXPECT_FALSE(scene->hasBanner()) << "the mask goes at once";
        EXPECT_EQ(banner->getChildByTag(ShareBanner::CONFETTI_TAG), nullptr);
        EXPECT_EQ(banner->getParent(), scene->getBannerLayer());
        run(0.35f);
        EXPECT_EQ(banner->getParent(), nullptr);
    }
}

TEST_F(ShareBannerTest, WithoutTheBoardsPictureTheCardHasNone) {
    std::filesystem::remove(writable() + ShareBanner::BOARD_PICTURE_FILE);
    ge::RefPtr<ShareBanner> banner = open();
    run(0.35f);
    const std::vector<uint8_t> card = cardAlone(banner.get());
    const uint8_t* middle = &card[(static_cast<size_t>(1068 - 1 - 700) * 720 + 360) * 4];
    EXPECT_NE(middle[0], 220);
    EXPECT_TRUE(banner->getShareButton()->isEnabled());
}

}  // namespace
