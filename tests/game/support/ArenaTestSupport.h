#pragma once
// The arena's screens and panels on the headless GL context against the fakes
// of the online services (a game server, the two social networks, a browser
// and a picture host on 127.0.0.1).
//
// ArenaTest is a ScreenTest whose game clock follows the frame clock (from a
// fixed date), with the arena's sprite sheets and armatures loaded, the
// settings and collection panels registered, the HTTP client on short
// time-outs and the networks' glue fresh. Frames that wait for an answer of
// the fakes take a little wall time each.
//
//     class MyArenaTest : public game_test::ArenaTest {};
//     TEST_F(MyArenaTest, ...) {
//         fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, {...});
//         logIn();                                  // through the Facebook fake
//         ArenaScene* arena = runScreen(ArenaScene::create());
//         ASSERT_TRUE(runUntil([&] { return ...; }));
//     }
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OnlineFakes.h"
#include "ScreenTestSupport.h"
#include "app/GameContext.h"
#include "armature/ArmatureDataManager.h"
#include "base/Base64.h"
#include "common/GameClock.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "model/User.h"
#include "network/HttpClient.h"
#include "panels/ArenaTime.h"
#include "panels/SettingBanner.h"
#include "scenes/BaseScene.h"
#include "services/Server.h"
#include "services/Social.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "text/Label.h"

namespace game_test {

class ArenaTest : public ScreenTest {
public:
    // The game clock's time at the first frame.
    static constexpr double kEpoch = 1700000000.0;

protected:
    ArenaTest() = default;
    ArenaTest(int width, int height) : ScreenTest(width, height) {}

    void SetUp() override {
        ge::network::HttpClient::getInstance()->setTimeoutsForTesting(1, 2);
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        GameClock::setSource([this] { return gameTime(); });
        ArenaTime::resetRequestPacing();
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        loadResources();
        BaseScene::setPanel(GamePanel::SETTINGS, [] { return static_cast<BaseBanner*>(SettingBanner::create()); });
    }

    void TearDown() override {
        context.reset();
        BaseScene::clearRegistrations();
        ge::network::HttpClient::destroyInstance();
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        armature::ArmatureDataManager::destroyInstance();
        ScreenTest::TearDown();
        GameClock::setSource(nullptr);
    }

    // The sprite sheets the test needs (loading costs time): by default all
    // that the arena shows.
    virtual std::vector<std::string> sheets() const {
        return {"tv", "lb_tv_banner", "lb_tv_banner_1", "lb_tv_banner_2", "data_scene", "notice_win_banner",
                "buttons_1", "buttons_2", "buttons_3", "buttons_4", "arena_scene", "arena_bg_snoring",
                "arena_bg_wave0", "score_scene", "setting_banner", "load_circle_w0", "c_1_ani", "c_2_ani", "c_3_ani"};
    }

    // A new run of the game: a new context (which drops the sheets and the
    // armatures) reading what the last one saved.
    void restartGame() {
        context.reset();
        context = std::make_unique<app::GameContext>();
        loadResources();
    }
    void loadResources() {
        loadSheets(sheets());
        for (const char* file : {"arena_bg_wave.ExportJson", "load_circle_w.ExportJson"}) {
            armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
        }
    }

    double gameTime() const { return kEpoch + (clock.now.seconds - 1000) + clock.now.microseconds / 1e6; }

    Social* social() const { return context->getSocial(); }
    Server* server() const { return context->getServer(); }
    User* user() const { return context->getUser(); }

    // Frames of `step` seconds until the condition holds; false after the
    // wall-clock limit.
    bool runUntil(const std::function<bool()>& done, float step = 1.0f / 60,
                  std::chrono::seconds limit = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames until no leaderboard request is under way.
    bool settle() {
        return runUntil([this] { return server()->getRealtimeLeaderboardState() == RequestState::IDLE; });
    }

    // A manual Facebook login through the fakes, accepted by the game server,
    // with the leaderboard that follows it loaded.
    void logIn() {
        social()->loginFacebook();
        ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); })) << "no login";
        ASSERT_TRUE(settle());
    }

    OnlineFakes fakes;
};

// Records of a live leaderboard as the game server sends them.
// profile: the Base64 text of the picture's address (none by default).
inline ge::ValueMap arenaPlayer(const std::string& name, int score, const std::string& gender = "female",
                                const std::string& profile = "") {
    return {{"name", ge::Value(name)}, {"gender", ge::Value(gender)}, {"profile", ge::Value(profile)},
            {"score", ge::Value(score)}};
}
// The Base64 text of the text.
inline std::string base64Of(const std::string& text) {
    char* encoded = nullptr;
    ge::base64Encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()),
                     &encoded);
    std::string result = encoded ? encoded : "";
    free(encoded);
    return result;
}
inline ge::ValueMap rewardSegment(int start, int stop, int stars, bool lucky, const ge::Value& leader,
                                  const ge::Value& last) {
    return {{"range", ge::Value(ge::ValueMap{{"start", ge::Value(start)}, {"stop", ge::Value(stop)}})},
            {"reward", ge::Value(ge::ValueMap{{"star", ge::Value(stars)}})},
            {"lucky", ge::Value(lucky)},
            {"leader", leader},
            {"last", last}};
}
// A round with the segments; "me" at the rank with the score.
inline ge::ValueMap arenaLeaderboard(bool athletics, int countDown, const std::vector<ge::ValueMap>& segments,
                                     int rank = 7, int score = 1234, int stars = 2) {
    ge::ValueVector list;
    for (const ge::ValueMap& segment : segments) list.emplace_back(segment);
    return {{"has_athletics", ge::Value(athletics)},
            {"count_down", ge::Value(countDown)},
            {"me", ge::Value(ge::ValueMap{{"rank", ge::Value(rank)},
                                          {"score", ge::Value(score)},
                                          {"reward", ge::Value(ge::ValueMap{{"star", ge::Value(stars)}})}})},
            {"reward_list", ge::Value(list)}};
}

// The texts of the visible labels under the node, in drawing order of the
// tree (depth first).
inline void collectTexts(const ge::Node* node, std::vector<std::string>& texts) {
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<const ge::Label*>(node)) texts.push_back(label->getString());
    for (const ge::Node* child : node->getChildren()) collectTexts(child, texts);
}
inline std::vector<std::string> textsUnder(const ge::Node* node) {
    std::vector<std::string> texts;
    collectTexts(node, texts);
    return texts;
}
// The first visible label under the node that shows the text, or null.
inline ge::Label* labelWithText(ge::Node* node, const std::string& text) {
    if (!node->isVisible()) return nullptr;
    auto* label = dynamic_cast<ge::Label*>(node);
    if (label && label->getString() == text) return label;
    for (ge::Node* child : node->getChildren()) {
        if (ge::Label* found = labelWithText(child, text)) return found;
    }
    return nullptr;
}
// The middle of the node's content in world (design) points.
inline ge::Vec2 centerOf(const ge::Node* node) {
    const ge::Size& size = node->getContentSize();
    return node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
}
// The visible sprites under the node (itself included) that show the frame.
inline void collectSpritesOf(ge::Node* node, const std::string& frame, std::vector<ge::Sprite*>& found) {
    if (!node->isVisible()) return;
    if (auto* sprite = dynamic_cast<ge::Sprite*>(node)) {
        ge::SpriteFrame* wanted = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        if (wanted && sprite->isFrameDisplayed(wanted)) found.push_back(sprite);
    }
    for (ge::Node* child : node->getChildren()) collectSpritesOf(child, frame, found);
}
inline std::vector<ge::Sprite*> spritesOf(ge::Node* node, const std::string& frame) {
    std::vector<ge::Sprite*> found;
    collectSpritesOf(node, frame, found);
    return found;
}
// The first node under the node (itself included) of the class, or null.
template <class T>
T* findUnder(ge::Node* node) {
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (ge::Node* child : node->getChildren()) {
        if (T* found = findUnder<T>(child)) return found;
    }
    return nullptr;
}

}  // namespace game_test
