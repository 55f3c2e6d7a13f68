// Logins through each network's sign-in page and the game server, automatic
// logins from the stored credentials, logouts, refusals and failures, with
// every event in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "OnlineTestSupport.h"
#include "base/Base64.h"
#include "common/Localization.h"
#include "platform/AlertQueue.h"
#include "desktop/CredentialStore.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"

using ge::Value;
using ge::ValueMap;
using game_test::FakeSocialNetworks;
using online_test::Seen;

namespace {

// The same event names serve two kinds of check: with the states seen at the event in a Seen
// record, and alone in the lists that takeEventNames() returns.
const char* const kLoggedInOrOut = Social::EVENT_LOGGED_IN_OR_OUT;
const char* const kLoginUser = Server::EVENT_LOGIN_USER;
const char* const kLeaderboardLoaded = Server::EVENT_REALTIME_LEADERBOARD_LOADED;

// The encoder hands back its own buffer through the pointer, so the text is copied into a string
// before the buffer is freed. A pointer left null gives an empty string, and freeing null does
// nothing.
std::string base64(const std::string& text) {
    char* encoded = nullptr;
    ge::base64Encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), &encoded);
    std::string out = encoded ? encoded : "";
    std::free(encoded);
    return out;
}

// Adds two views of the platform file to the online fixture: what it names, and whether it exists.
// Both are needed because a logout removes the file, while a login refused by the game server
// leaves an empty name.
class SocialLoginTest : public online_test::OnlineTest {
protected:
    std::string storedPlatform() {
        const ValueMap file = readSaveFile(SaveFiles::PLATFORM_FILE, SaveFiles::PLATFORM_KEY);
        auto found = file.find("platform");
        return found == file.end() ? "<none>" : found->second.asString();
    }
    bool platformFileExists() { return files->isFileExist(path(SaveFiles::PLATFORM_FILE)); }
};

// The whole road of a manual login: the sign-in page in the browser, the
// token, the profile, the game server's login, then the live leaderboard.
TEST_F(SocialLoginTest, FacebookLoginThroughTheBrowserAndTheGameServer) {
    startGame();
    social()->loginFacebook();
    // Waits for the leaderboard as well as the login, since its two events come after the
    // logged-in one. Stopping at isLoggedIn() alone could leave them out of the list below.
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn() && leaderboardIdle(); }));

    // The third value follows the login request and the last one the leaderboard request. The
    // login request still reads SUCCEEDED when the logged-in event is sent, and is back at 0 when
    // the leaderboard starts loading.
    const std::vector<Seen> expected{
        {kLoggedInOrOut, SocialState::LOGGING_IN_FACEBOOK, 0, 0, 0},
        {kLoginUser, SocialState::LOGGING_IN_FACEBOOK, RequestState::SENDING, 0, 0},
        {kLoginUser, SocialState::LOGGING_IN_FACEBOOK, RequestState::SUCCEEDED, 0, 0},
        {kLoggedInOrOut, SocialState::LOGGED_IN, RequestState::SUCCEEDED, 0, 0},
        {kLeaderboardLoaded, SocialState::LOGGED_IN, 0, 0, RequestState::SENDING},
        {kLeaderboardLoaded, SocialState::LOGGED_IN, 0, 0, RequestState::SUCCEEDED},
    };
    EXPECT_EQ(takeEvents(), expected);

    // The browser was sent to the network's page, never anywhere else.
    ASSERT_EQ(fakes->browser.opened().size(), 1u);
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // the address begins with this prefix. The query after it is left unchecked.
    EXPECT_EQ(fakes->browser.opened()[0].rfind(fakes->networks.url("/facebook/dialog/oauth?"), 0), 0u);

    const auto sent = fakes->gameServer.received();
    // Stops the test here if the count is wrong, as sent[0] and sent[1] are indexed below. It also
    // fixes the order: the login comes first, and the second request follows it.
    ASSERT_EQ(fakes->gameServer.receivedTypes(), (std::vector<int>{0, 3000}));
    EXPECT_EQ(sent[0].platform, "fb");
    EXPECT_EQ(sent[0].id, "10001");
    const std::string picture = fakes->networks.url("/facebook/10001/picture?width=256&height=256");
    // The profile field carries the Base64 text of the picture's address, not of the image itself,
    // so the expected value is built from the address.
    EXPECT_EQ(sent[0].data, Value(ValueMap{{"name", Value("Ada Lovelace")},
                                           {"gender", Value("female")},
                                           {"profile", Value(base64(picture))}}));
    EXPECT_TRUE(sent[1].hasPlatform);

    // After the login the platform has settled: the pending name is empty, and the same "fb" is in
    // memory and in the file that the next start reads.
    EXPECT_EQ(social()->getPlatform(), "fb");
    EXPECT_EQ(social()->getPendingPlatform(), "");
    EXPECT_EQ(storedPlatform(), "fb");
    EXPECT_EQ(user()->getName(), "Ada Lovelace");
    EXPECT_EQ(user()->getStar(), 12);
    EXPECT_EQ(server()->getEndTime() > 0, true);
}

// One story in three parts that build on each other: the manual login stores the id and token, the
// restart uses them, and the logout removes them.
TEST_F(SocialLoginTest, WeiboLoginAutomaticLoginAtTheNextStartAndLogout) {
    startGame();
    logInWith(Social::WEIBO);
    EXPECT_EQ(user()->getId(), FakeSocialNetworks::WEIBO_UID);
    EXPECT_EQ(user()->getName(), "小明");
    EXPECT_EQ(user()->getGender(), "male");
    EXPECT_EQ(storedPlatform(), "wb");
    const auto sent = fakes->gameServer.received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].platform, "wb");

    // The stored login: the credential store's file, readable only by the player.
    CredentialStore* store = CredentialStore::getInstance();
    // Makes sure the store is working from its fallback file, because the permission check below
    // looks at that file.
    EXPECT_FALSE(store->secretServiceAnswers());
    EXPECT_EQ(store->lookup(SocialWeibo_objc::ID_NAME), FakeSocialNetworks::WEIBO_UID);
    EXPECT_EQ(store->lookup(SocialWeibo_objc::TOKEN_NAME), FakeSocialNetworks::WEIBO_TOKEN);
    struct stat info {};
    ASSERT_EQ(::stat(CredentialStore::fallbackPath().c_str(), &info), 0);
    // The mask drops the file type bits from the mode: a regular file's 0100600 becomes 0600,
    // which is read and write for the owner and nothing for the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next start logs in from the stored id without any page; the
    // server's user update waits for the loading screen (not logged in yet).
    stopGame();
    startGame();
    social()->autoLogin();
    // The state changes inside autoLogin(), but no event announces it. A manual login does send
    // one for LOGGING_IN, so listeners first hear of an automatic login when it ends.
    EXPECT_EQ(social()->getState(), SocialState::LOGGING_IN_WEIBO);
    EXPECT_TRUE(takeEvents().empty());
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLoggedInOrOut, SocialState::LOGGED_IN, 0, 0, 0}}));
    EXPECT_EQ(social()->isAutoLogin(), 1);
    // The one page is the manual login's. This count and the unchanged number of server requests
    // show that the automatic login used neither the browser nor the game server.
    EXPECT_EQ(fakes->browser.opened().size(), 1u);
    EXPECT_EQ(fakes->gameServer.received().size(), sent.size());

    social()->logout();
    // Weibo's logout needs an answer from the network to its revoke request, so the state passes
    // through LOGGING_OUT and frames must run before it reaches NONE.
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLoggedInOrOut, SocialState::LOGGING_OUT, 0, 0, 0},
                                               {kLoggedInOrOut, SocialState::NONE, 0, 0, 0}}));
    EXPECT_EQ(fakes->networks.requestsFor("/weibo/oauth2/revokeoauth2").size(), 1u);
    EXPECT_FALSE(platformFileExists());
    EXPECT_EQ(store->lookup(SocialWeibo_objc::ID_NAME), "");
    EXPECT_EQ(store->lookup(SocialWeibo_objc::TOKEN_NAME), "");
    // Logging out also puts the user's record back to its anonymous values, beyond removing the
    // platform file and the stored credentials.
    EXPECT_EQ(user()->getName(), "user_anonym");
    EXPECT_EQ(user()->getStar(), 0);
}

TEST_F(SocialLoginTest, FacebookAutomaticLoginFromTheCachedSessionAndLogout) {
    startGame();
    logInWith(Social::FACEBOOK);
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME),
              FakeSocialNetworks::FACEBOOK_TOKEN);

    stopGame();
    startGame();
    social()->autoLogin();
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    EXPECT_EQ(takeEventNames(), std::vector<std::string>{kLoggedInOrOut});
    // One profile request belongs to the manual login and one to the automatic login: the cached
    // session spares the sign-in page, but the profile is still fetched again.
    EXPECT_EQ(fakes->networks.requestsFor("/facebook/me").size(), 2u);

    // Logging out closes the session at once and forgets the token.
    social()->logout();
    EXPECT_EQ(social()->getState(), SocialState::NONE);
    // No frame runs between logout() and this check, so both events were sent during the call
    // itself.
    EXPECT_EQ(takeEventNames(), (std::vector<std::string>{kLoggedInOrOut, kLoggedInOrOut}));
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME), "");
    EXPECT_FALSE(platformFileExists());
}

// A start whose platform file names a network that has no stored login, and
// a start without any: both answer logged out at once.
TEST_F(SocialLoginTest, AutomaticLoginWithoutAStoredLoginReportsLoggedOut) {
    // The four starts are a file naming Facebook, one naming Weibo, one with an empty name, and no
    // file. The list's type is spelled out because it cannot be deduced from string literals mixed
    // with nullptr.
    for (const char* platform : std::initializer_list<const char*>{"fb", "wb", "", nullptr}) {
        SCOPED_TRACE(platform ? platform : "no file");
        if (platform) {
            LocalDataPort::getInstance()->writeScrambledFile({{"platform", Value(platform)}},
                                                             path(SaveFiles::PLATFORM_FILE), SaveFiles::PLATFORM_KEY);
        }
        startGame();
        // Puts values in the record that differ from the first-run ones. Without them the checks
        // for 0 and 1 below would pass even if nothing were reset.
        user()->setMove(33);
        user()->recordGameResult(700, 5);
        // Drops whatever the start and the two changes above may have sent, so the next list holds
        // just what autoLogin() causes.
        takeEvents();

        social()->autoLogin();
        EXPECT_EQ(social()->getState(), SocialState::NONE);
        EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLoggedInOrOut, SocialState::NONE, 0, 0, 0}}));
        EXPECT_FALSE(platformFileExists());
        // Scores go back to their first-run values; moves stay.
        EXPECT_EQ(user()->getBestScore(), 0);
        EXPECT_EQ(user()->getBestFruit(), 1);
        EXPECT_EQ(user()->getMove(), 33);
        EXPECT_TRUE(fakes->browser.opened().empty());
        stopGame();
    }
    EXPECT_TRUE(fakes->gameServer.received().empty());
}

// Sign-ins that do not end in a login: the state returns to none and the game
// server hears nothing; the player is told in an alert (here its log line)
// when the network says so or the page cannot open.
TEST_F(SocialLoginTest, SignInsThatFail) {
    // One way for a sign-in to end without a login. With browserAnswers false the page opens but
    // nobody answers it, while withBrowser false means it cannot open at all. logLine must appear
    // in the log; a null alert means that no alert may appear.
    struct Case {
        const char* name;
        const char* platform;
        FakeSocialNetworks::Decision decision;
        bool browserAnswers;
        bool withAppId;
        bool withBrowser;
        const char* logLine;
        const char* alert;  // null: none
    };
    using D = FakeSocialNetworks::Decision;
    // The networks differ in two places. A failing page raises an alert for Facebook but just a
    // log line for Weibo, and a page left unanswered is logged as a cancelled login by Facebook
    // but as a time-out by Weibo.
    const Case cases[] = {
        {"facebook: the player says no", "fb", D::DENY, true, true, true, "User cancelled login", nullptr},
        {"facebook: the page fails", "fb", D::FAIL, true, true, true, "Sign-in is closed today.",
         "Alert: Something went wrong: Sign-in is closed today.\n"},
        {"facebook: the page is closed", "fb", D::APPROVE, false, true, true, "User cancelled login", nullptr},
        {"facebook: no application id", "fb", D::APPROVE, true, false, true, "no application id is set for Facebook",
         "Alert: Facebook: The Facebook sign-in page cannot open: no application id is set for Facebook.\n"},
        {"facebook: no browser", "fb", D::APPROVE, true, true, false, "NativeIOS: could not open",
         "Alert: Facebook: The Facebook sign-in page cannot open: no web browser is set up on this desktop.\n"},
        {"weibo: the player says no", "wb", D::DENY, true, true, true, "The player said no.", nullptr},
        {"weibo: the page fails", "wb", D::FAIL, true, true, true, "Sign-in is closed today.", nullptr},
        {"weibo: the page is closed", "wb", D::APPROVE, false, true, true, "not answered in time", nullptr},
        {"weibo: no application key", "wb", D::APPROVE, true, false, true, "no application id is set for Weibo",
         "Alert: Weibo: The Weibo sign-in page cannot open: no application id is set for Weibo.\n"},
        {"weibo: no browser", "wb", D::APPROVE, true, true, false, "NativeIOS: could not open",
         "Alert: Weibo: The Weibo sign-in page cannot open: no web browser is set up on this desktop.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings outlast the case that set them, so the fake networks' values are applied again
        // each time. Otherwise the ids emptied for one case would still be empty in the next.
        OnlineSettings settings = OnlineSettings::get();
        fakes->networks.applyTo(settings);
        // A page that nobody answers ends through this time-out alone, so it is kept well below
        // the limit of the wait.
        settings.signInTimeoutSeconds = 1;
        if (!c.withAppId) settings.facebookAppId = settings.weiboAppKey = "";
        OnlineSettings::set(settings);
        fakes->networks.decision = c.decision;
        fakes->browser.answers = c.browserAnswers;
        fakes->browser.installed = c.withBrowser;
        const bool facebook = std::string(c.platform) == "fb";

        startGame();
        testing::internal::CaptureStdout();
        facebook ? social()->loginFacebook() : social()->loginWeibo();
        // The result is kept rather than asserted on the spot: an early return would leave the
        // output capture open, and a second capture cannot start while one is running.
        const bool ended = runUntil([this] { return social()->getState() == SocialState::NONE; });
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended);
        const int loggingIn = facebook ? SocialState::LOGGING_IN_FACEBOOK : SocialState::LOGGING_IN_WEIBO;
        EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLoggedInOrOut, loggingIn, 0, 0, 0},
                                                   {kLoggedInOrOut, SocialState::NONE, 0, 0, 0}}));
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        if (c.alert) {
            EXPECT_NE(log.find(c.alert), std::string::npos) << log;
        } else {
            // Looks for the bare word, so an alert with an unexpected text fails the case too.
            EXPECT_EQ(log.find("Alert:"), std::string::npos) << log;
        }
        EXPECT_EQ(social()->getPlatform(), "");
        stopGame();
    }
    // The fakes live through the whole loop, so this one check covers the ten cases together.
    EXPECT_TRUE(fakes->gameServer.received().empty());
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialWeibo_objc::TOKEN_NAME), "");
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME), "");
}

// Both networks' alerts read their button from the string table, in the
// player's language.
TEST_F(SocialLoginTest, BothNetworksAlertsTakeTheirButtonFromTheStringTable) {
    folder.write("resources/localizable", R"({"alert_ok": "Understood"})");
    // The table is read by a shared instance, so the old one is dropped after the file is written
    // and the next use loads the new text.
    ge::Localization::destroyInstance();
    ge::test::FakeGLView* view = ge::test::FakeGLView::create(640, 960);
    director->setOpenGLView(view);
    // With no browser the sign-in fails inside the login call, so the alert can be read right
    // after it without running any frames.
    fakes->browser.installed = false;
    for (const char* platform : {"fb", "wb"}) {
        SCOPED_TRACE(platform);
        startGame();
        testing::internal::CaptureStdout();
        std::string(platform) == "fb" ? social()->loginFacebook() : social()->loginWeibo();
        testing::internal::GetCapturedStdout();
        const ge::Alert* alert = director->getAlertQueue()->current();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->button, "Understood");
        // Takes this alert off the queue, so that the second pass finds Weibo's alert as the
        // current one and not Facebook's.
        director->getAlertQueue()->dismiss();
        stopGame();
    }
    // Drops the table with "Understood", so that later tests in this process do not get its text.
    ge::Localization::destroyInstance();
}

// The token address refuses the sign-in's code: the player is told, in the
// alert for a session that must be opened again (the network's code 190) or
// the one asking to retry with the network's message.
TEST_F(SocialLoginTest, FacebookTokenRefusalsAreToldToThePlayer) {
    const struct {
        const char* reply;
        const char* alert;
    } cases[] = {
        {R"({"error":{"message":"Error validating the code.","type":"OAuthException","code":190}})",
         "Alert: Session Error: Your current session is no longer valid. Please log in again.\n"},
        {R"({"error":{"message":"Service temporarily unavailable","type":"OAuthException","code":2}})",
         "Alert: Something went wrong: Please retry. If the problem persists contact us and mention this error code: "
         "Service temporarily unavailable\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The old fakes must go first. With the assignment alone, the new set would be built while
        // the old one is still alive, and the old destructor would run after the new constructor.
        fakes.reset();
        fakes = std::make_unique<game_test::OnlineFakes>();
        fakes->networks.override("/facebook/oauth/access_token", ge::test::ScriptedReply(400, c.reply));
        startGame();
        testing::internal::CaptureStdout();
        social()->loginFacebook();
        const bool ended = runUntil([this] { return social()->getState() == SocialState::NONE; });
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended);
        EXPECT_NE(log.find(c.alert), std::string::npos) << log;
        stopGame();
    }
}

// The network accepts this sign-in and the game server alone turns it down, so the login request's
// events appear before the state returns to NONE.
TEST_F(SocialLoginTest, GameServerRefusesTheLogin) {
    fakes->gameServer.refuse(ServerRequestType::LOGIN);
    startGame();
    social()->loginWeibo();
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{
                                {kLoggedInOrOut, SocialState::LOGGING_IN_WEIBO, 0, 0, 0},
                                {kLoginUser, SocialState::LOGGING_IN_WEIBO, RequestState::SENDING, 0, 0},
                                {kLoginUser, SocialState::LOGGING_IN_WEIBO, RequestState::FAILED, 0, 0},
                                {kLoggedInOrOut, SocialState::NONE, RequestState::FAILED, 0, 0},
                            }));
    EXPECT_EQ(storedPlatform(), "");
    EXPECT_EQ(user()->getName(), "user_anonym");
    EXPECT_EQ(fakes->gameServer.receivedTypes(), std::vector<int>{ServerRequestType::LOGIN});
}

// The server refused the last Facebook login while the network's session
// stayed open: the next press closes that session and reports logged out.
TEST_F(SocialLoginTest, FacebookLoginPressedWhileTheSessionIsStillOpen) {
    fakes->gameServer.refuse(ServerRequestType::LOGIN);
    startGame();
    social()->loginFacebook();
    // The request count is part of the condition so that state 0 is accepted only after the server
    // has received the login.
    ASSERT_TRUE(runUntil([this] { return fakes->gameServer.received().size() == 1 && social()->getState() == 0; }));
    // The starting point for the second press: the server's refusal ended the login but left the
    // network's token in the store.
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME),
              FakeSocialNetworks::FACEBOOK_TOKEN);
    takeEvents();

    social()->loginFacebook();
    EXPECT_EQ(social()->getState(), SocialState::NONE);
    EXPECT_EQ(takeEventNames(), (std::vector<std::string>{kLoggedInOrOut, kLoggedInOrOut}));
    // Still the page of the first press. The second one closes the open session and does not sign
    // in again, so a third would be needed for a new page.
    EXPECT_EQ(fakes->browser.opened().size(), 1u);
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME), "");
}

// Tells two kinds of failure apart. A 502 without a readable answer keeps the stored login, which
// the second half then uses; an answer that carries "error" ends it.
TEST_F(SocialLoginTest, WeiboProfileFailuresAtAnAutomaticLogin) {
    startGame();
    logInWith(Social::WEIBO);

    // A request that fails: logged in with the profile already in the record.
    fakes->networks.override("/weibo/2/users/show.json", ge::test::ScriptedReply(502, "<html>bad gateway</html>"));
    stopGame();
    startGame();
    social()->autoLogin();
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    // The profile request gave no name this time, so this one comes from the record saved by the
    // earlier login.
    EXPECT_EQ(user()->getName(), "小明");

    // A profile answer with "error" (the token expired): logged out.
    fakes->networks.override("/weibo/2/users/show.json",
                             ge::test::ScriptedReply(400, R"({"error":"expired_token","error_code":21327})"));
    stopGame();
    startGame();
    social()->autoLogin();
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialWeibo_objc::ID_NAME), "");
    EXPECT_FALSE(platformFileExists());
    EXPECT_EQ(user()->getName(), "user_anonym");
}

TEST_F(SocialLoginTest, LogoutThatTheNetworkRefusesKeepsTheLogin) {
    startGame();
    logInWith(Social::WEIBO);
    fakes->networks.override("/weibo/oauth2/revokeoauth2",
                             ge::test::ScriptedReply(400, R"({"error":"invalid_request","error_code":10016})"));
    social()->logout();
    // This condition would also hold if the logout had never begun. The event list below settles
    // it, by asking for LOGGING_OUT before the return to LOGGED_IN.
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLoggedInOrOut, SocialState::LOGGING_OUT, 0, 0, 0},
                                               {kLoggedInOrOut, SocialState::LOGGED_IN, 0, 0, 0}}));
    EXPECT_EQ(social()->getPlatform(), "wb");
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialWeibo_objc::ID_NAME), FakeSocialNetworks::WEIBO_UID);

    // Logins are refused while logged in; a second logout is taken.
    social()->loginWeibo();
    social()->loginFacebook();
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(fakes->browser.opened().size(), 1u);
}

// Only the real answer counts: a request to the listener with another
// "state" (any program on the machine can send one) is ignored.
TEST_F(SocialLoginTest, AForgedAnswerIsIgnored) {
    // The fake browser notes the page's address but does not visit it, which leaves the test to
    // decide what reaches the listener and when.
    fakes->browser.answers = false;
    startGame();
    social()->loginWeibo();
    ASSERT_EQ(fakes->browser.opened().size(), 1u);
    const std::string page = fakes->browser.opened()[0];
    web::Address address;
    ASSERT_TRUE(web::parseAddress(page, &address));
    // The sign-in page's own query names the address to return to, which is where the listener
    // waits. It is read from there because the port is not known beforehand.
    const std::string redirect = web::formValue(web::parseForm(address.query), "redirect_uri");
    ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u);

    // The listener answers 200 even to a state it does not accept, so the reply proves nothing by
    // itself; the unchanged login state below does.
    EXPECT_EQ(game_test::FakeBrowser::visitNow(redirect + "?code=forged&state=forged"), 200);
    EXPECT_EQ(game_test::FakeBrowser::visitNow(redirect.substr(0, redirect.rfind('/')) + "/other"), 404);
    // Nothing signals that a request was ignored, so some frames are run to give a wrongly
    // accepted answer time to show.
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(social()->getState(), SocialState::LOGGING_IN_WEIBO);

    // Visiting the real page brings the answer with the right state. That the login then succeeds
    // shows that the two requests before it did not use up the listener.
    EXPECT_EQ(game_test::FakeBrowser::visitNow(page), 200);
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    // One exchange in total, so the made-up code was never passed on to the network.
    EXPECT_EQ(fakes->networks.requestsFor("/weibo/oauth2/access_token").size(), 1u);
}

// The game closed while the player was on the sign-in page: the answer that
// comes later reaches no login state, and no listener of the old one is left.
TEST_F(SocialLoginTest, AnAnswerAfterTheGameClosedReachesNothing) {
    fakes->browser.answers = false;
    startGame();
    social()->loginFacebook();
    ASSERT_EQ(fakes->browser.opened().size(), 1u);
    stopGame();
    takeEvents();

    EXPECT_EQ(game_test::FakeBrowser::visitNow(fakes->browser.opened()[0]), 200);
    // The profile request proves that the late answer was really taken up. Without this wait, the
    // check for no events could pass just because nothing had happened yet.
    ASSERT_TRUE(runUntil([this] { return !fakes->networks.requestsFor("/facebook/me").empty(); }));
    runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(takeEvents().empty());
    // A login event of the server now has no stale listener to reach.
    dispatcher->dispatchCustomEvent(Server::EVENT_LOGIN_USER);
    EXPECT_EQ(takeEventNames(), std::vector<std::string>{kLoginUser});
    EXPECT_TRUE(fakes->gameServer.received().empty());
}

// Nothing the sign-ins, profiles, shares and logouts log shows a token.
TEST_F(SocialLoginTest, TokensNeverReachTheLog) {
    const std::string picture = writablePath() + "shared.png";
    std::ofstream(picture) << game_test::FakePictureHost::png(4, 4, {0, 0, 255, 255});
    startGame();
    testing::internal::CaptureStdout();
    social()->loginFacebook();
    const bool facebook = runUntil([this] { return social()->isLoggedIn() && leaderboardIdle(); });
    // Facebook's logout finishes within the call, so the Weibo login can follow in the same step
    // without a wait.
    social()->share(picture);
    social()->logout();
    social()->loginWeibo();
    const bool weibo = runUntil([this] { return social()->isLoggedIn() && leaderboardIdle(); });
    social()->share(picture);
    const bool shared =
        runUntil([this] { return !fakes->networks.requestsFor("/weibo/2/statuses/share.json").empty(); });
    // The wait above ends when the network has the share request. These frames let its answer come
    // back and be logged before the game stops.
    runFor(std::chrono::milliseconds(50));
    stopGame();
    // At the next start the token has expired.
    startGame();
    // Set only now, because the Weibo login above needed a good profile answer.
    fakes->networks.override("/weibo/2/users/show.json",
                             ge::test::ScriptedReply(400, R"({"error":"expired_token","error_code":21327})"));
    social()->autoLogin();
    const bool expired = runUntil([this] { return social()->getState() == SocialState::NONE; });
    const std::string log = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(facebook && weibo && shared && expired) << log;
    // These two lines show that the capture really holds the sign-in and the share. An empty log
    // would pass the search for secrets below.
    EXPECT_NE(log.find("Session opened"), std::string::npos);
    EXPECT_NE(log.find("Weibo: the picture is shared"), std::string::npos);
    for (const char* secret : {FakeSocialNetworks::FACEBOOK_TOKEN, FakeSocialNetworks::FACEBOOK_PUBLISH_TOKEN,
                               FakeSocialNetworks::WEIBO_TOKEN, FakeSocialNetworks::WEIBO_APP_SECRET}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
