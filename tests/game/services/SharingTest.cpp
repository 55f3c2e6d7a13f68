// Sharing a picture with the game's text through the network of the login.
#include <gtest/gtest.h>

#include <fstream>

#include "OnlineTestSupport.h"
#include "ios/SocialWeibo_objc.h"
#include "services/SocialFacebook.h"

using game_test::FakeSocialNetworks;

namespace {

class SharingTest : public online_test::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        picture = writablePath() + "upcache_score.png";
        pictureBytes = game_test::FakePictureHost::png(6, 6, {0, 200, 0, 255});
        std::ofstream(picture, std::ios::binary) << pictureBytes;
    }
    size_t shares() const { return fakes->networks.requestsFor("/weibo/2/statuses/share.json").size(); }

    std::string picture;
    std::string pictureBytes;
};

TEST_F(SharingTest, WeiboPostsThePictureWithTheGameText) {
    startGame();
    logInWith(Social::WEIBO);
    testing::internal::CaptureStdout();
    social()->share(picture);
    const bool posted = runUntil([this] { return shares() == 1; });
    runFor(std::chrono::milliseconds(50));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(posted);

    const std::string body = fakes->networks.requestsFor("/weibo/2/statuses/share.json")[0].body;
    const std::string text = SocialWeibo_objc::shareText();
    EXPECT_EQ(text, "哦耶！我成功挑战了#Quorvel-Varn#，你也快来吧！-->IOS: " + OnlineSettings::get().storePageUrl);
    EXPECT_NE(body.find("name=\"status\"\r\n\r\n" + text + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("Content-Type: image/png\r\n\r\n" + pictureBytes + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Weibo: the picture is shared (post 4455667788)"), std::string::npos) << log;
}

// Shares that cannot go: nothing reaches a network, a log line says why.
TEST_F(SharingTest, SharesThatDoNotGo) {
    startGame();
    testing::internal::CaptureStdout();
    social()->share(picture);  // logged out
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "");

    logInWith(Social::WEIBO);
    const size_t requests = fakes->networks.requests().size();
    testing::internal::CaptureStdout();
    social()->share(writablePath() + "missing.png");
    runFor(std::chrono::milliseconds(50));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("missing.png cannot be read"), std::string::npos) << log;
    EXPECT_EQ(fakes->networks.requests().size(), requests);

    // The network no longer lets apps publish to a feed.
    social()->logout();
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    logInWith(Social::FACEBOOK);
    const size_t before = fakes->networks.requests().size();
    testing::internal::CaptureStdout();
    social()->share(picture);
    runFor(std::chrono::milliseconds(50));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Facebook: the picture is not shared: the network no longer lets apps publish"),
              std::string::npos)
        << log;
    EXPECT_EQ(SocialFacebook::getInstance()->getSharePath(), picture);
    EXPECT_EQ(fakes->networks.requests().size(), before);
    EXPECT_EQ(shares(), 0u);
}

}  // namespace
