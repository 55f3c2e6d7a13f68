#pragma once
// A fixture for the online services: a fresh writable directory, the fakes
// of the game server, the networks, the browser and the picture host, the
// HTTP client with short time-outs, the game context made on demand, frames
// run by hand, and a record of every online event with the states that
// listeners read while it is dispatched.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OnlineFakes.h"
#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "game/model/GameContextTestSupport.h"
#include "game/model/ModelTestSupport.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "network/HttpClient.h"
#include "services/Server.h"
#include "services/Social.h"
#include "support/FrameTestSupport.h"

namespace online_test {

// One event as a listener saw it.
struct Seen {
    std::string name;
    int social = -1;       // Social::getState
    int login = -1;        // Server::getLoginState
    int postScore = -1;    // Server::getPostScoreState
    int leaderboard = -1;  // Server::getRealtimeLeaderboardState

    bool operator==(const Seen& other) const {
        return name == other.name && social == other.social && login == other.login &&
               postScore == other.postScore && leaderboard == other.leaderboard;
    }
};

inline void PrintTo(const Seen& seen, std::ostream* os) {
    *os << "{" << seen.name << " social " << seen.social << " login " << seen.login << " score "
        << seen.postScore << " board " << seen.leaderboard << "}";
}

// The events of the social login state and the server client.
const char* const kOnlineEvents[] = {Social::EVENT_LOGGED_IN_OR_OUT,       Server::EVENT_LOGIN_USER,
                                     Server::EVENT_POST_SCORE,             Server::EVENT_USER_UPDATED,
                                     Server::EVENT_USER_DATA,              Server::EVENT_REALTIME_LEADERBOARD_LOADED};

class OnlineTest : public model_test::GameContextTest {
protected:
    void SetUp() override {
        GameContextTest::SetUp();
        // Short enough that a silent server costs a test about a second.
        ge::network::HttpClient::getInstance()->setTimeoutsForTesting(1, 2);
        fakes = std::make_unique<game_test::OnlineFakes>();
        // Each test is a new run for the networks' glue, which lives as long
        // as the process.
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        for (const char* name : kOnlineEvents) {
            listen(name, [this](const char* event) { see(event); });
        }
    }

    void TearDown() override {
        stopGame();
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        ge::network::HttpClient::destroyInstance();
        fakes.reset();
        GameContextTest::TearDown();
    }

    GameContext& startGame() {
        context = std::make_unique<app::GameContext>();
        return *context;
    }
    void stopGame() { context.reset(); }

    Social* social() const { return context->getSocial(); }
    Server* server() const { return context->getServer(); }
    User* user() const { return context->getUser(); }

    // One frame: the HTTP client's answers and the listener's deliveries run.
    void frame() {
        clock.advanceMicroseconds(16000);
        director->mainLoop();
    }
    // Frames until the condition holds; false after the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames for a while, for checking that nothing more happens.
    void runFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // A manual login through the network's sign-in page, accepted by the
    // game server; the events it posted are taken.
    void logInWith(const char* platform) {
        if (std::string(platform) == Social::FACEBOOK) {
            social()->loginFacebook();
        } else {
            social()->loginWeibo();
        }
        ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn() && leaderboardIdle(); }));
        takeEvents();
    }
    bool leaderboardIdle() const { return server()->getRealtimeLeaderboardState() == RequestState::IDLE; }

    std::vector<Seen> takeEvents() {
        std::vector<Seen> taken;
        taken.swap(seen);
        return taken;
    }
    // The names of the events so far; they stay.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const Seen& s : seen) names.push_back(s.name);
        return names;
    }
    std::vector<std::string> takeEventNames() {
        std::vector<std::string> names;
        for (const Seen& s : takeEvents()) names.push_back(s.name);
        return names;
    }

    std::string path(const char* file) const { return writablePath() + file; }
    ge::ValueMap readSaveFile(const char* file, uint32_t key) {
        return LocalDataPort::getInstance()->readScrambledFile(path(file), key);
    }
    ge::ValueMap serverCache() { return readSaveFile(SaveFiles::SERVER_CACHE_FILE, SaveFiles::SERVER_CACHE_KEY); }

    std::unique_ptr<game_test::OnlineFakes> fakes;
    ge::test::FakeClock clock;

private:
    void see(const char* name) {
        Seen s{name};
        if (context) {
            s.social = social()->getState();
            s.login = server()->getLoginState();
            s.postScore = server()->getPostScoreState();
            s.leaderboard = server()->getRealtimeLeaderboardState();
        }
        seen.push_back(s);
    }

    std::vector<Seen> seen;
};

}  // namespace online_test
