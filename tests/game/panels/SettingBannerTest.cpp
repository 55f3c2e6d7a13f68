// The settings panel: the sound switch kept in the player record, the social
// row following the login state through the fake networks (connect, the
// inert row with its indicators, log out, connect again, a refused login),
// the leaderboard asked for after a login by hand, failed log-ins told in an
// alert, the tutorial replay and the way to the collection.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArenaTestSupport.h"
#include "ReferenceScreenshot.h"
#include "armature/Armature.h"
#include "common/Localization.h"
#include "panels/BaseBanner.h"
#include "panels/SettingBanner.h"
#include "platform/AlertQueue.h"
#include "scene/Layer.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"

namespace {

// Stand-ins for the screens and panels the settings lead to.
class ReplayScreen : public BaseScene {
public:
    static ReplayScreen* create() {
        auto* screen = new ReplayScreen();
        return ge::ui::autoreleasedOrNull(screen, screen->init());
    }
};
class CollectionStandIn : public BaseBanner {
public:
    static CollectionStandIn* create() {
        auto* banner = new CollectionStandIn();
        return ge::ui::autoreleasedOrNull(banner, banner->init());
    }
};

class SettingBannerTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        BaseScene::setScreen<ReplayScreen>(GameScreen::GUIDE_GAME);
        BaseScene::setPanel(GamePanel::CUTIES, [] { return static_cast<BaseBanner*>(CollectionStandIn::create()); });
        scene = runScreen(BaseScene::create());
    }
    std::vector<std::string> sheets() const override {
        return {"tv", "setting_banner", "buttons_2", "load_circle_w0"};
    }
    SettingBanner* open() {
        scene->showSettingBanner();
        run(0.4f, 0.1f);
        auto* panel = game_test::findUnder<SettingBanner>(scene->getBannerLayer());
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // The tags of the social row's buttons, in order.
    static std::vector<int> rowTags(SettingBanner* panel) {
        std::vector<int> tags;
        for (ge::Node* child : panel->getSocialRow()->getChildren()) {
            if (dynamic_cast<ge::ui::Button*>(child)) tags.push_back(child->getTag());
        }
        return tags;
    }
    static std::vector<armature::Armature*> indicators(SettingBanner* panel) {
        std::vector<armature::Armature*> found;
        for (ge::Node* child : panel->getSocialRow()->getChildren()) {
            if (auto* indicator = dynamic_cast<armature::Armature*>(child)) found.push_back(indicator);
        }
        return found;
    }
    void press(ge::Node* button) {
        ASSERT_NE(button, nullptr);
        tap(game_test::centerOf(button));
    }
    int leaderboardRequests() const {
        int count = 0;
        for (int type : fakes.gameServer.receivedTypes()) count += type == ServerRequestType::REALTIME_LEADERBOARD;
        return count;
    }

    BaseScene* scene = nullptr;
};

TEST_F(SettingBannerTest, TheSoundSwitchIsKeptInThePlayerRecord) {
    SettingBanner* panel = open();
    ge::Node* sound = panel->getPanel()->getChildByTag(SettingBanner::SOUND_ON_TAG);
    press(sound);
    EXPECT_EQ(sound->getTag(), SettingBanner::SOUND_OFF_TAG);
    EXPECT_EQ(user()->getSoundState(), 1);
    EXPECT_EQ(sounds.getEffectsVolume(), 0.0f);

    // A new run reads the setting, and the panel shows it.
    panel->hide(false);
    restartGame();
    EXPECT_EQ(user()->getSoundState(), 1);
    panel = open();
    sound = panel->getPanel()->getChildByTag(SettingBanner::SOUND_OFF_TAG);
    ASSERT_NE(sound, nullptr);
    press(sound);
    EXPECT_EQ(sound->getTag(), SettingBanner::SOUND_ON_TAG);
    EXPECT_EQ(user()->getSoundState(), 0);
    EXPECT_EQ(sounds.getEffectsVolume(), 1.0f);
}

TEST_F(SettingBannerTest, TheSocialRowFollowsConnectLogOutAndConnectAgain) {
    SettingBanner* panel = open();
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::FACEBOOK_TAG, SettingBanner::WEIBO_TAG}));
    EXPECT_TRUE(game_test::matchesReference("settings_logged_out", screenshot(), kWidth, kHeight));
    // Both pulse.
    float largest = 0;
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
        for (ge::Node* button : panel->getSocialRow()->getChildren()) largest = std::max(largest, button->getScale());
    }
    EXPECT_NEAR(largest, 1.1f, 0.02f);

    // Connecting: the row turns inert at once, the indicators frame Weibo.
    press(panel->getSocialRow()->getChildByTag(SettingBanner::WEIBO_TAG));
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::INERT_TAG, SettingBanner::INERT_TAG}));
    const auto spinning = indicators(panel);
    ASSERT_EQ(spinning.size(), 2u);
    const ge::Vec2 weibo(327, 121);
    EXPECT_TRUE(spinning[0]->getPosition().equals(weibo + ge::Vec2(0, 85)));
    EXPECT_TRUE(spinning[1]->getPosition().equals(weibo - ge::Vec2(0, 85)));
    EXPECT_EQ(spinning[1]->getRotation(), 180);
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::LOGOUT_TAG}));

    // Logging out (the network is asked to forget the token).
    press(panel->getSocialRow()->getChildByTag(SettingBanner::LOGOUT_TAG));
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::INERT_TAG}));
    EXPECT_EQ(indicators(panel).size(), 2u);
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::FACEBOOK_TAG, SettingBanner::WEIBO_TAG}));

    // And in again, with the other network.
    press(panel->getSocialRow()->getChildByTag(SettingBanner::FACEBOOK_TAG));
    EXPECT_TRUE(indicators(panel)[0]->getPosition().equals(ge::Vec2(327, 297 + 85)));
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(social()->getPlatform(), Social::FACEBOOK);
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::LOGOUT_TAG}));
    EXPECT_TRUE(game_test::matchesReference("settings_logged_in", screenshot(), kWidth, kHeight));

    // Opened while logged in by hand, the panel asks for the leaderboard.
    const int before = leaderboardRequests();
    panel->hide(false);
    open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(leaderboardRequests(), before + 1);
}

TEST_F(SettingBannerTest, ARefusedLoginBringsTheConnectButtonsBack) {
    fakes.networks.decision = game_test::FakeSocialNetworks::Decision::DENY;
    SettingBanner* panel = open();
    press(panel->getSocialRow()->getChildByTag(SettingBanner::WEIBO_TAG));
    // The inert buttons do nothing.
    press(panel->getSocialRow()->getChildByTag(SettingBanner::INERT_TAG));
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::FACEBOOK_TAG, SettingBanner::WEIBO_TAG}));
    EXPECT_TRUE(indicators(panel).empty());
}

// A log-in that cannot start, or that the network refuses, is told in an
// alert over the game, in the string table's language where the alert's text
// is the game's own (the button of either network's alert always is); its
// button closes it and the row can connect again.
TEST_F(SettingBannerTest, LogInsThatFailAreToldInTheWindow) {
    using D = game_test::FakeSocialNetworks::Decision;
    const struct {
        const char* name;
        const char* language;
        int button;
        bool appIds;
        bool browser;
        D decision;
        const char* title;
        const char* message;
        const char* ok;
    } cases[] = {
        {"facebook without an application id", "", SettingBanner::FACEBOOK_TAG, false, true, D::APPROVE, "Facebook",
         "The Facebook sign-in page cannot open: no application id is set for Facebook.", "OK!"},
        {"weibo without a browser", "", SettingBanner::WEIBO_TAG, true, false, D::APPROVE, "Weibo",
         "The Weibo sign-in page cannot open: no web browser is set up on this desktop.", "OK!"},
        {"weibo without an application key, in Chinese", "zh_CN.UTF-8", SettingBanner::WEIBO_TAG, false, true,
         D::APPROVE, "Weibo", "The Weibo sign-in page cannot open: no application id is set for Weibo.", "好的！"},
        {"facebook's page fails, in Chinese", "zh_CN.UTF-8", SettingBanner::FACEBOOK_TAG, true, true, D::FAIL,
         "出错了", "Sign-in is closed today.", "好的！"},
    };
    SettingBanner* panel = open();
    ge::AlertQueue* alerts = director->getAlertQueue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("LANGUAGE", c.language, 1);
        ge::Localization::destroyInstance();
        OnlineSettings settings = OnlineSettings::get();
        fakes.networks.applyTo(settings);
        if (!c.appIds) settings.facebookAppId = settings.weiboAppKey = "";
        OnlineSettings::set(settings);
        fakes.browser.installed = c.browser;
        fakes.networks.decision = c.decision;

        press(panel->getSocialRow()->getChildByTag(c.button));
        ASSERT_TRUE(runUntil([&] { return social()->getState() == SocialState::NONE && alerts->size() > 0; }));
        frame();
        ASSERT_EQ(alerts->size(), 1u);
        EXPECT_EQ(alerts->current()->title, c.title);
        EXPECT_EQ(alerts->current()->message, c.message);
        EXPECT_EQ(alerts->current()->button, c.ok);
        ASSERT_NE(alerts->getView(), nullptr);
        const ge::Rect ok = alerts->getView()->getButtonRect();
        const ge::Vec2 middle((ok.getMinX() + ok.getMaxX()) / 2, (ok.getMinY() + ok.getMaxY()) / 2);
        tap(alerts->getView()->convertToWorldSpace(middle));
        EXPECT_EQ(alerts->size(), 0u);
        EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::FACEBOOK_TAG, SettingBanner::WEIBO_TAG}));
    }
}

TEST_F(SettingBannerTest, AnAutomaticLoginDoesNotAskForTheLeaderboard) {
    logIn();
    // The next run logs in by itself with the stored session.
    restartGame();
    social()->autoLogin();
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    ASSERT_TRUE(settle());
    const int before = leaderboardRequests();
    SettingBanner* panel = open();
    EXPECT_EQ(rowTags(panel), (std::vector<int>{SettingBanner::LOGOUT_TAG}));
    run(0.5f, 0.1f);
    EXPECT_EQ(leaderboardRequests(), before);
}

TEST_F(SettingBannerTest, TheTutorialIsReplayedAndTheCollectionReplacesThePanel) {
    SettingBanner* panel = open();
    ge::RefPtr<SettingBanner> held(panel);
    press(panel->getPanel()->getChildByTag(SettingBanner::CUTIES_TAG));
    // At once, without the slide; the collection slides in over a new mask.
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_NE(game_test::findUnder<CollectionStandIn>(scene->getBannerLayer()), nullptr);
    EXPECT_EQ(scene->getBannerCount(), 1);
    game_test::findUnder<CollectionStandIn>(scene->getBannerLayer())->hide(false);

    panel = open();
    press(panel->getPanel()->getChildByTag(SettingBanner::TUTORIAL_TAG));
    run(1.5f, 0.1f);
    EXPECT_NE(dynamic_cast<ReplayScreen*>(director->getRunningScene()), nullptr);
}

}  // namespace
