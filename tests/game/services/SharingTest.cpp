// Sharing a picture through the network of the login: to Weibo with the
// game's text; to Facebook as an Open Graph story, after its publish
// permission, with the failures told to the player.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "common/JsonConverter.h"
#include "desktop/CredentialStore.h"
#include "desktop/SocialFacebook_objc.h"
#include "desktop/SocialWeibo_objc.h"
#include "services/SocialFacebook.h"
#include "services/WebForm.h"
#include "support/TestHttpServer.h"

using game_test::FakeSocialNetworks;
using ge::ValueMap;

namespace {

// Shares a picture through the running game and checks the requests that the fake networks
// received, the lines printed to standard output, where alerts for the player also appear, and the
// log-in state left behind. A test starts capturing the output, calls share and hands over to
// logUntil, which runs frames until the expected lines are there and ends the capture. The
// Facebook tests go through many cases in one test, so each case restarts the game with new fakes
// and its request counts begin at zero.
class SharingTest : public online_test::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        picture = writablePath() + "upcache_score.png";
        // The bytes are kept so that the tests can look for the very same ones in the uploaded
        // body.
        pictureBytes = game_test::FakePictureHost::png(6, 6, {0, 200, 0, 255});
        std::ofstream(picture, std::ios::binary) << pictureBytes;
    }
    size_t shares() const { return fakes->networks.requestsFor("/weibo/2/statuses/share.json").size(); }
    // With standard output captured: frames until it has shown every line
    // (15 s at most), then all it showed. A reply is logged once the game has
    // taken it, so this waits for the game, however loaded the machine.
    std::string logUntil(const std::vector<std::string>& lines) {
        // The caller must have started the capture. Output is collected over all frames, so the
        // lines may come at different times and in any order. When the time runs out the text so
        // far is returned, so the callers still have to check for their lines.
        std::string out;
        runUntil([&] {
            // Reading the captured text also ends the capture, so each pass has to start a new one
            // for the next frame.
            out += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            for (const std::string& line : lines)
                if (out.find(line) == std::string::npos) return false;
            return true;
        });
        // Ends the capture that the last pass started. Only one can be open at a time, so the next
        // test case could not start its own otherwise.
        return out + testing::internal::GetCapturedStdout();
    }

    std::string picture;
    std::string pictureBytes;
};

TEST_F(SharingTest, WeiboPostsThePictureWithTheGameText) {
    startGame();
    logInWith(Social::WEIBO);
    testing::internal::CaptureStdout();
    social()->share(picture);
    const std::string log = logUntil({"Weibo: the picture is shared"});
    ASSERT_EQ(shares(), 1u) << log;

    // The body is a multipart form: a blank line ends the header of each part, and a line break
    // follows its content.
    const std::string body = fakes->networks.requestsFor("/weibo/2/statuses/share.json")[0].body;
    const std::string text = SocialWeibo_objc::shareText();
    EXPECT_EQ(text, "哦耶！我成功挑战了#Quorvel-Varn#，你也快来吧！-->IOS: " + OnlineSettings::get().storePageUrl);
    // With the blank line before and the line break after it, the match covers the whole field, so
    // nothing may be added to the text.
    EXPECT_NE(body.find("name=\"status\"\r\n\r\n" + text + "\r\n"), std::string::npos);
    // The picture goes up as its raw bytes, neither encoded as text nor compressed again.
    EXPECT_NE(body.find("Content-Type: image/png\r\n\r\n" + pictureBytes + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Weibo: the picture is shared (post 4455667788)"), std::string::npos) << log;
}

// Shares that cannot go: nothing reaches a network, a log line says why.
TEST_F(SharingTest, SharesThatDoNotGo) {
    startGame();
    testing::internal::CaptureStdout();
    // Without a login the share ends at once and prints nothing at all, unlike the unreadable
    // picture below.
    social()->share(picture);  // logged out
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "");

    logInWith(Social::WEIBO);
    // Counted after the log-in, whose own requests would hide whether the share sent any.
    const size_t requests = fakes->networks.requests().size();
    testing::internal::CaptureStdout();
    social()->share(writablePath() + "missing.png");
    // No request is expected, so there is nothing to wait for; the fixed time lets a wrong one
    // show.
    runFor(std::chrono::milliseconds(50));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("missing.png cannot be read"), std::string::npos) << log;
    EXPECT_EQ(fakes->networks.requests().size(), requests);
}

// The three posts of a share in the order they are sent. Each needs the result of the one before:
// the object names the staged picture, the action names the object.
const char* const kStaging = "/facebook/me/staging_resources";
const char* const kObject = "/facebook/me/objects/zudedurazidur:varn_achievement";
const char* const kAction = "/facebook/me/zudedurazidur:share";

// Adds a restart to the fixture, so that one test can go through several cases without traces of
// the last one.
class FacebookSharingTest : public SharingTest {
protected:
    // A new run of the game against new fakes, logged in to Facebook.
    void logInAgain(bool publishGranted) {
        // The game stops first, while the fakes it talks to still exist. The Facebook session is a
        // shared object that outlives the game, so it is discarded separately; otherwise the next
        // run could begin with the old token.
        stopGame();
        SocialFacebook_objc::sharedFacebook()->discardSession();
        // Released before the new ones are made. Assigning directly would build the new fakes
        // while the old ones are still there.
        fakes.reset();
        fakes = std::make_unique<game_test::OnlineFakes>();
        // Set before the log-in, so that the permission is already decided when the player signs
        // in.
        fakes->networks.facebookPublishGranted = publishGranted;
        startGame();
        logInWith(Social::FACEBOOK);
    }
    size_t count(const char* path) const { return fakes->networks.requestsFor(path).size(); }
};

// With the publish permission, granted before or on the sign-in page the
// share opens, the picture is staged, an Open Graph object made of it and
// the action posted with the object, all with the session's token.
TEST_F(FacebookSharingTest, AGrantedPermissionPostsThePictureAndTheAction) {
    // Both ways must end in the same three posts. They differ in the number of pages opened and in
    // the token used.
    for (const bool grantedBefore : {true, false}) {
        SCOPED_TRACE(grantedBefore ? "granted before" : "asked for");
        logInAgain(grantedBefore);
        testing::internal::CaptureStdout();
        social()->share(picture);
        const std::string log = logUntil({"OG story posted"});
        ASSERT_EQ(count(kAction), 1u) << log;

        const std::vector<std::string> pages = fakes->browser.opened();
        ASSERT_EQ(pages.size(), grantedBefore ? 1u : 2u) << "the log-in's page, and the permission's";
        if (!grantedBefore) {
            // The query begins after the question mark. The second page asks for the publish
            // permission only, with friends as the audience.
            const web::FormFields query = web::parseForm(pages[1].substr(pages[1].find('?') + 1));
            EXPECT_EQ(web::formValue(query, "scope"), "publish_actions");
            EXPECT_EQ(web::formValue(query, "default_audience"), "friends");
        }
        // Approving the second page brings a new token. The posts must carry that one, since the
        // token of the log-in lacks the permission.
        const std::string token =
            grantedBefore ? FakeSocialNetworks::FACEBOOK_TOKEN : FakeSocialNetworks::FACEBOOK_PUBLISH_TOKEN;
        for (const char* path : {kStaging, kObject, kAction}) {
            ASSERT_EQ(count(path), 1u) << path;
            EXPECT_EQ(fakes->networks.requestsFor(path)[0].header("Authorization"), "Bearer " + token) << path;
        }
        EXPECT_NE(fakes->networks.requestsFor(kStaging)[0].body.find("Content-Type: image/png\r\n\r\n" + pictureBytes),
                  std::string::npos);

        // The object is JSON text inside a form field, so it is decoded twice: first as a form,
        // then as JSON.
        const std::string objectText =
            web::formValue(web::parseForm(fakes->networks.requestsFor(kObject)[0].body), "object");
        ValueMap object;
        ASSERT_TRUE(JsonConverter::getInstance()->parseValueMap(objectText.data(), objectText.size(), object));
        EXPECT_EQ(object["title"].asString(), "Awesome");
        EXPECT_EQ(object["type"].asString(), "zudedurazidur:varn_achievement");
        EXPECT_EQ(object["description"].asString(), "You successfully challenge #Quorvel - Varn! Keep going!!");
        EXPECT_EQ(object["url"].asString(), OnlineSettings::get().storePageUrl);
        ASSERT_EQ(object["image"].asValueVector().size(), 1u);
        ValueMap image = object["image"].asValueVector()[0].asValueMap();
        // The address from the staging reply, which ties the object to the picture uploaded
        // before.
        EXPECT_EQ(image["url"].asString(), FakeSocialNetworks::FACEBOOK_STAGED_URI);
        EXPECT_EQ(image["user_generated"].asString(), "false");

        const web::FormFields action = web::parseForm(fakes->networks.requestsFor(kAction)[0].body);
        // The id from the reply to the object post; the action refers to the object by it.
        EXPECT_EQ(web::formValue(action, "varn_achievement"), FakeSocialNetworks::FACEBOOK_OBJECT_ID);
        EXPECT_EQ(web::formValue(action, "fb:explicitly_shared"), "true");

        for (const std::string& line :
             {std::string("Successfuly staged image with staged URI: ") + FakeSocialNetworks::FACEBOOK_STAGED_URI,
              std::string("object id: ") + FakeSocialNetworks::FACEBOOK_OBJECT_ID,
              std::string("OG story posted, story id: ") + FakeSocialNetworks::FACEBOOK_STORY_ID}) {
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        }
        // A share that works is only logged. The player sees no alert.
        EXPECT_EQ(log.find("Alert:"), std::string::npos) << log;
    }
    // The last run of the loop is the one that had to ask, so the stored token must be the new one
    // from the permission's page.
    EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME),
              FakeSocialNetworks::FACEBOOK_PUBLISH_TOKEN)
        << "the session goes on with the token that holds the permission";
}

// Each way a share ends early: the log line of its step, an alert for the
// player, nothing more sent to the network, and the player still logged in.
TEST_F(FacebookSharingTest, ARefusalAnErrorReplyOrADeadServerEndsTheShareWithAnAlert) {
    // The common part of the alerts for errors. The message of the failing step follows it, while
    // a refusal by the player has its own wording.
    const std::string retry =
        "Alert: Something went wrong: Please retry. If the problem persists contact us and mention this error code: ";
    const std::string error = FakeSocialNetworks::FACEBOOK_ERROR;
    const char* const kPage = "/facebook/dialog/oauth";
    struct Case {
        const char* name;
        FakeSocialNetworks::Decision decision;  // on the permission's page
        const char* failing;                    // the path that answers with an error
        bool deadServer;
        // Besides being checked, this path decides how the case starts: if it is the permission's
        // page, the log-in must not have granted the permission already.
        const char* lastPath;  // the share's last request
        std::string logLine;
        std::string alert;
    };
    using D = FakeSocialNetworks::Decision;
    const Case cases[] = {
        {"the player refuses", D::DENY, "", false, kPage, "Permission not granted, we will not share to Facebook.",
         "Alert: Facebook: Permission not granted, we will not share to Facebook.\n"},
        {"the page fails", D::FAIL, "", false, kPage,
         "Encountered an error requesting permissions: Sign-in is closed today.", retry + "Sign-in is closed today.\n"},
        {"permissions error", D::APPROVE, "/facebook/me/permissions", false, "/facebook/me/permissions",
         "Encountered an error checking permissions: " + error, retry + error + "\n"},
        {"staging error", D::APPROVE, kStaging, false, kStaging, "Error staging an image: " + error,
         retry + error + "\n"},
        {"object error", D::APPROVE, kObject, false, kObject, "Encountered an error posting to Open Graph: " + error,
         retry + error + "\n"},
        {"action error", D::APPROVE, kAction, false, kAction, "Encountered an error posting to Open Graph: " + error,
         retry + error + "\n"},
        {"dead server", D::APPROVE, "", true, "", "Encountered an error checking permissions: ", retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "the player refuses" ends on the page, so it starts without the permission and the share
        // has to open it. "staging error" ends later and starts with the permission granted.
        logInAgain(std::string(c.lastPath) != kPage);
        // Set after the log-in. The log-in uses the same kind of page, and a refusal there would
        // end the case before any share.
        fakes->networks.decision = c.decision;
        fakes->networks.failFacebook(c.failing);
        ge::test::RefusingPort dead;
        if (c.deadServer) {
            // Only now does the network's address change, because the log-in before still needed a
            // server that answers.
            OnlineSettings settings = OnlineSettings::get();
            settings.facebookGraphUrl = "http://127.0.0.1:" + std::to_string(dead.port());
            OnlineSettings::set(settings);
        }
        const size_t before = fakes->networks.requests().size();
        testing::internal::CaptureStdout();
        social()->share(picture);
        // For the dead server the expected texts stop before the reason, which comes from the
        // failed connection and not from the fake network.
        const std::string log = logUntil({c.logLine, c.alert});
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_NE(log.find(c.alert), std::string::npos) << log;
        const std::vector<ge::test::ReceivedRequest> requests = fakes->networks.requests();
        if (c.deadServer) {
            // The fakes are still running but the share no longer talks to them, so their count
            // must not move.
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_GT(requests.size(), before);
            // A failing step is the last thing sent, so a later request or a retry at another path
            // would show here.
            EXPECT_EQ(requests.back().pathOnly(), c.lastPath) << "nothing after the failing step";
        }
        EXPECT_TRUE(social()->isLoggedIn());
    }
}


// The network no longer takes the session's token (its code 190) at any
// step of a share: the player is asked to log in again, as at a sign-in,
// and the session ends; nothing more is sent.
TEST_F(FacebookSharingTest, ATokenTheNetworkNoLongerTakesEndsTheSessionAsAtSignIn) {
    const char* const kTokenAddress = "/facebook/oauth/access_token";
    const std::string refusal =
        R"({"error":{"message":"Error validating access token: the session has been invalidated.",)"
        R"("type":"OAuthException","code":190}})";
    // The token address is asked only when the share has to get a permission, so that case starts
    // without it. The other steps are reached directly with the permission granted.
    const struct {
        const char* path;
        bool granted;  // the publish permission, before the share
    } cases[] = {
        {"/facebook/me/permissions", true}, {kTokenAddress, false}, {kStaging, true}, {kObject, true}, {kAction, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        logInAgain(c.granted);
        // Placed after the log-in, which must still succeed and which needs the token address for
        // itself.
        fakes->networks.override(c.path, ge::test::ScriptedReply(400, refusal));
        testing::internal::CaptureStdout();
        social()->share(picture);
        const std::string sessionError =
            "Alert: Session Error: Your current session is no longer valid. Please log in again.\n";
        const std::string log = logUntil({sessionError});
        // The alert can be printed before the session has ended, so the state is waited for
        // separately.
        EXPECT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; })) << log;
        EXPECT_NE(log.find(sessionError), std::string::npos) << log;
        // The player gets the request to log in again instead of the general error alert, not
        // both.
        EXPECT_EQ(log.find("Please retry"), std::string::npos) << log;
        EXPECT_EQ(fakes->networks.requests().back().pathOnly(), c.path) << "nothing after the refused step";
        EXPECT_EQ(social()->getPlatform(), "");
        // The stored token goes with the session, so a later start finds nothing to resume it
        // with.
        EXPECT_EQ(CredentialStore::getInstance()->lookup(SocialFacebook_objc::TOKEN_NAME), "");
    }
}

}  // namespace
