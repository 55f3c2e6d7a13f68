// The busy flag: while a social or server login runs every touch is
// swallowed before it reaches a button; logins through the fake networks and
// game server, and the rules for each reported state.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OnlineFakes.h"
#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "network/HttpClient.h"
#include "scene/Layer.h"
#include "scenes/BaseScene.h"
#include "services/Server.h"
#include "services/Social.h"
#include "ui/Widget.h"

namespace {

using TouchType = ge::ui::Widget::TouchEventType;

// The tests pin down when a screen counts as busy and what that does to touches. The first one
// checks the two static rule functions, which turn the old flag and a reported state into the new
// flag. The fixture then puts a real button on a running screen and listens to the same social and
// server login events as the screen, noting state and flag at each. A test starts a Facebook login
// with the sign-in page held back, taps the button, lets the page be answered while frames run,
// and compares the noted sequence with the expected one.
TEST(BusyRulesTest, EachReportedStateSetsClearsOrKeepsTheFlag) {
    // Each row needs both starting values, because one alone cannot tell keeping from setting or
    // clearing. LOGGED_IN gives false from free and true from busy, so it keeps the flag; NONE
    // gives false from both, so it clears it.
    const struct {
        int socialState;
        bool fromFree, fromBusy;
    } social[] = {{SocialState::NONE, false, false},
                  {SocialState::LOGGING_IN_FACEBOOK, true, true},
                  {SocialState::LOGGING_IN_WEIBO, true, true},
                  {SocialState::LOGGING_OUT, true, true},
                  {SocialState::LOGGED_IN, false, true}};  // the server's login follows
    for (const auto& c : social) {
        EXPECT_EQ(BaseScene::busyAfterSocialEvent(false, c.socialState), c.fromFree) << c.socialState;
        EXPECT_EQ(BaseScene::busyAfterSocialEvent(true, c.socialState), c.fromBusy) << c.socialState;
    }
    // Here IDLE is the state that keeps the flag, while success and failure both clear it:
    // whichever way the server answers, the screen is released.
    const struct {
        int loginState;
        bool fromFree, fromBusy;
    } server[] = {{RequestState::IDLE, false, true},
                  {RequestState::SENDING, true, true},
                  {RequestState::SUCCEEDED, false, false},
                  {RequestState::FAILED, false, false}};
    for (const auto& c : server) {
        EXPECT_EQ(BaseScene::busyAfterServerLoginEvent(false, c.loginState), c.fromFree) << c.loginState;
        EXPECT_EQ(BaseScene::busyAfterServerLoginEvent(true, c.loginState), c.fromBusy) << c.loginState;
    }
}

class BusyTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ge::network::HttpClient::getInstance()->setTimeoutsForTesting(1, 2);
        // The shared Facebook and Weibo objects outlive a single test, so a session left in them
        // is dropped before the base class sets up, and again in TearDown.
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        ScreenTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the screen is built.
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());

        button = ge::ui::Widget::create();
        button->setContentSize(ge::Size(200, 200));
        // tapButton() taps this same point; move both together, or an empty touch list would no
        // longer show that the flag swallowed the touch.
        button->setPosition(ge::Vec2(511, 681));
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](ge::Ref*, TouchType type) { touches.push_back(type); });
        scene->getContentLayer()->addChild(button);

        // What the flag is each time a login event has reached the screen.
        ge::EventDispatcher* dispatcher = director->getEventDispatcher();
        // Added after the screen is running, because isBusy() is read here as the flag left by the
        // screen's own handling of the event. The first expected entry, LOGGING_IN_FACEBOOK
        // already busy, depends on that order.
        listeners.push_back(dispatcher->addCustomEventListener(Social::EVENT_LOGGED_IN_OR_OUT, [this](ge::EventCustom*) {
            seen.push_back({"social", context->getSocial()->getState(), scene->isBusy()});
        }));
        listeners.push_back(dispatcher->addCustomEventListener(Server::EVENT_LOGIN_USER, [this](ge::EventCustom*) {
            seen.push_back({"server", context->getServer()->getLoginState(), scene->isBusy()});
        }));
    }
    void TearDown() override {
        // The callbacks capture this fixture and read its scene and context, so they are removed
        // before the context is released and the base class tears down.
        for (ge::EventListenerCustom* listener : listeners) director->getEventDispatcher()->removeEventListener(listener);
        SocialFacebook_objc::sharedFacebook()->discardSession();
        SocialWeibo_objc::sharedWeibo()->discardSession();
        context.reset();
        ge::network::HttpClient::destroyInstance();
        ScreenTest::TearDown();
    }

    // Frames (with the HTTP client's answers) until the condition holds.
    bool runUntil(const std::function<bool()>& done) {
        // The limit is real time, not game time. The condition is tested before the first frame,
        // so one that already holds returns true without running any; on a timeout the result is
        // false and the caller decides what fails. The short sleep gives other threads time to
        // work between frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The player answers the sign-in page the browser was sent to.
    bool answerSignIn() {
        // Exactly one page must have been opened: none means the login never reached the browser,
        // and two would leave it unclear which to answer.
        if (fakes.browser.opened().size() != 1) return false;
        // The visit gets its own thread so that this one can go on running frames, which the login
        // needs to move forward, while the page is being answered.
        std::thread page([this] { game_test::FakeBrowser::visitNow(fakes.browser.opened()[0]); });
        // LOGGED_IN and NONE are the two ways a login can end, accepted or refused. Waiting for
        // the leaderboard request to be IDLE as well keeps its traffic from running on into the
        // checks that follow.
        const bool ended = runUntil([this] {
            const int state = context->getSocial()->getState();
            return (state == SocialState::LOGGED_IN || state == SocialState::NONE) &&
                   context->getServer()->getRealtimeLeaderboardState() == RequestState::IDLE;
        });
        // Joined on a timeout too, since destroying a std::thread that is still joinable ends the
        // whole program.
        page.join();
        return ended;
    }
    std::vector<TouchType> tapButton() {
        // Cleared first, so the result holds this tap's events only; an empty list means that the
        // button heard nothing.
        touches.clear();
        tap(ge::Vec2(511, 681));
        return touches;
    }

    struct Seen {
        std::string event;
        int state;
        bool busy;
        bool operator==(const Seen& o) const { return event == o.event && state == o.state && busy == o.busy; }
    };
    // GoogleTest finds this function through the argument's type and uses it to print a sequence
    // that does not match; the state appears as its number.
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "{" << s.event << " " << s.state << (s.busy ? " busy}" : " free}");
    }

    game_test::OnlineFakes fakes;
    BaseScene* scene = nullptr;
    ge::ui::Widget* button = nullptr;
    std::vector<TouchType> touches;
    std::vector<Seen> seen;
    std::vector<ge::EventListenerCustom*> listeners;
};

TEST_F(BusyTest, ATouchDuringALoginNeverReachesAButtonAndPassesOnceTheServerAccepted) {
    const std::vector<TouchType> tapped{TouchType::BEGAN, TouchType::ENDED};
    // Shows that the button does hear a tap while the screen is free, so the empty result below
    // can be put down to the login.
    EXPECT_EQ(tapButton(), tapped);

    fakes.browser.answers = false;  // the sign-in page waits for the player
    context->getSocial()->loginFacebook();
    EXPECT_TRUE(scene->isBusy());
    EXPECT_TRUE(tapButton().empty());

    ASSERT_TRUE(answerSignIn());
    ASSERT_TRUE(context->getSocial()->isLoggedIn());
    // The social state hears of the server's answer first and reports the
    // login while the screen is still busy; the flag follows the server.
    const std::vector<Seen> expected{{"social", SocialState::LOGGING_IN_FACEBOOK, true},
                                     {"server", RequestState::SENDING, true},
                                     {"social", SocialState::LOGGED_IN, true},
                                     {"server", RequestState::SUCCEEDED, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tapButton(), tapped);
}

TEST_F(BusyTest, ARefusedServerLoginFreesTheScreenToo) {
    // Set before the login starts, so that the refusal is in place when the request arrives.
    fakes.gameServer.refuse(ServerRequestType::LOGIN);
    fakes.browser.answers = false;
    context->getSocial()->loginFacebook();
    EXPECT_TRUE(tapButton().empty());
    ASSERT_TRUE(answerSignIn());
    EXPECT_FALSE(context->getSocial()->isLoggedIn());
    EXPECT_FALSE(scene->isBusy());
    // Unlike the accepted login, the screen is already free at the third entry: the social state
    // falls back to NONE, which clears the flag by itself, before the server's FAILED is noted.
    const std::vector<Seen> expected{{"social", SocialState::LOGGING_IN_FACEBOOK, true},
                                     {"server", RequestState::SENDING, true},
                                     {"social", SocialState::NONE, false},
                                     {"server", RequestState::FAILED, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tapButton(), (std::vector<TouchType>{TouchType::BEGAN, TouchType::ENDED}));
}

}  // namespace
