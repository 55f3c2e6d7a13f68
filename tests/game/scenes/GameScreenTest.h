#pragma once
// The game's screens on the headless surface (see ScreenTest): the game's
// screens registered for the go-to operations, the static's sheet, the fakes
// of the online services (every request stays on this machine), the HTTP
// client with short time-outs, and each screen's sheets and armatures loaded
// on demand (all of them at once would cost seconds a test).
//
//     class MyTest : public screens_test::GameScreenTest {};
//     TEST_F(MyTest, ...) {
//         load(kMenuResources);
//         MenuScene* menu = runScreen(MenuScene::create());
//         ...
//         EXPECT_NE(runUntilScreen<CreditScene>(3.0f), nullptr);
//     }
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OnlineFakes.h"
#include "ScreenTestSupport.h"
#include "armature/ArmatureDataManager.h"
#include "director/Director.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "network/HttpClient.h"
#include "scenes/BaseScene.h"
#include "scenes/GameScreens.h"
#include "services/Server.h"
#include "services/Social.h"

namespace screens_test {

// The sheets and armature files of a screen.
struct Resources {
    std::vector<std::string> sheets;
    std::vector<std::string> armatures;
};

inline const Resources kLoadingResources{{"load_flower0", "load_wave0", "load_circle_w0"},
                                         {"load_flower", "load_wave", "load_circle_w"}};
inline const Resources kMenuResources{{"btn_arena0", "btn_credit0", "btn_setting0", "menu_shine_0", "menu_shine_1",
                                      "menu_title0", "menu_wave0", "menu_fish0"},
                                     {"btn_arena", "btn_credit", "btn_setting", "menu_title", "menu_wave",
                                      "menu_fish"}};
inline const Resources kBoardResources{{"grids", "p_1_ani", "p_2_ani", "p_3_ani", "p_4_ani", "p_5_ani", "p_6_ani",
                                        "p_7_ani", "p_8_ani", "p_9_ani", "p_10_ani", "p_11_ani"},
                                       {}};
inline const Resources kGameResources{{"lights", "score_board", "game_bg_boat0", "game_bg_tree_10", "game_effect",
                                       "game_scene", "game_bg_chair0", "game_bg_wave0", "score_scene"},
                                      {"game_bg_chair", "game_bg_boat", "game_bg_tree_1", "game_bg_wave"}};
inline const Resources kGuideGameResources{{"guide_game_scene", "how_to_play0", "how_to_play_wave0"},
                                           {"how_to_play", "how_to_play_wave"}};
inline const Resources kCreditResources{{"credit_scene", "credit_bg_wave0", "credit_bg_video0", "buttons_1", "lights"},
                                        {"credit_bg_wave", "credit_bg_video"}};

class GameScreenTest : public game_test::ScreenTest {
protected:
    GameScreenTest() = default;
    GameScreenTest(int width, int height) : ScreenTest(width, height) {}

    void SetUp() override {
        ge::network::HttpClient::getInstance()->setTimeoutsForTesting(1, 2);
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        fakes = std::make_unique<game_test::OnlineFakes>();
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        registerGameScreens();
        loadSheets({"tv"});
    }

    void TearDown() override {
        BaseScene::clearRegistrations();
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        context.reset();
        ge::network::HttpClient::destroyInstance();
        ScreenTest::TearDown();
        fakes.reset();
    }

    void load(const Resources& resources) {
        loadSheets(resources.sheets);
        for (const std::string& name : resources.armatures) {
            armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(name + ".ExportJson");
        }
    }

    // The screen runs now: in place of the running one, or as the first.
    template <class T>
    T* showScreen(T* scene) {
        if (!director->getRunningScene()) return runScreen(scene);
        director->replaceScene(scene);
        frame();
        frame();
        return scene;
    }

    template <class T>
    T* running() const {
        return dynamic_cast<T*>(director->getRunningScene());
    }

    // Frames of `step` seconds (the HTTP client's answers arriving between
    // them) until the condition holds; false after `seconds` of game time or
    // 60 s of real time. A frame waits for the movie decoder to reach the
    // clock, and decoding the intro video with the sanitizers on a loaded
    // machine takes several times its length: the real-time bound only keeps
    // a broken run from hanging.
    bool runUntil(const std::function<bool()>& done, float seconds, float step = 0.1f) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (float t = 0; !done(); t += step) {
            if (t > seconds || std::chrono::steady_clock::now() > deadline) return false;
            frame(step);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Frames until a screen of class T runs and its change has ended; null
    // when none does within `seconds` of game time.
    template <class T>
    T* runUntilScreen(float seconds, float step = 0.1f) {
        const bool shown = runUntil(
            [this] {
                T* scene = running<T>();
                return scene && !scene->isChangingScene();
            },
            seconds, step);
        return shown ? running<T>() : nullptr;
    }

    // A manual login to Facebook through the fake sign-in page, accepted by
    // the fake game server.
    bool logInToFacebook() {
        context->getSocial()->loginFacebook();
        return runUntil(
            [this] {
                return context->getSocial()->isLoggedIn() &&
                       context->getServer()->getRealtimeLeaderboardState() == RequestState::IDLE;
            },
            60.0f, 0.05f);
    }

    std::unique_ptr<game_test::OnlineFakes> fakes;
};

}  // namespace screens_test
