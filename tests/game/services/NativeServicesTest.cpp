// The native facades: time of day, store page and links, directories and
// files, game-centre scores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/GameClock.h"
#include "desktop/GameCenterPort_objc.h"
#include "desktop/NativeIOS_objc.h"
#include "desktop/ProcessLauncher.h"
#include "engine/platform/TempFolder.h"
#include "services/GameCenterPort.h"
#include "services/LocalFileUtils.h"
#include "services/NativeIOS.h"

namespace {

// Calls the native facades and checks what gets through to the back ends behind them. The link
// tests put a recording opener into the shared NativeIOS_objc, and the score test puts a recording
// service into GameCenterPort_objc, so calls on NativeIOS and GameCenterPort end in lists that can
// be compared. Clock source, opener and service are process-wide, so they are set back to null
// when a test is done with them. The launcher and file tests work on real files in a temporary
// folder.
TEST(NativeIOSTest, CurrentTimeComesFromTheGameClock) {
    NativeIOS native;
    // std::time drops the fraction of the second, so this lower bound holds even when the game
    // clock reports fractions.
    const double before = static_cast<double>(std::time(nullptr));
    const double now = native.getCurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 60);

    // The half second shows that fractions pass through. 1700000000.5 has an exact double value,
    // so the comparison can be exact too.
    GameClock::setSource([] { return 1700000000.5; });
    EXPECT_EQ(native.getCurrentTime(), 1700000000.5);
    // A null source brings back the real time; without this the clock would stand still for later
    // tests in the process.
    GameClock::setSource(nullptr);
    EXPECT_GE(native.getCurrentTime(), before);
}

// Addresses reach the opener only when they are http or https.
class NativeLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback captures the fixture, so TearDown must remove it before the fixture goes.
        // It records the address before it answers, so opened also lists addresses that it then
        // reports as failed.
        NativeIOS_objc::sharedNative()->setUrlOpener([this](const std::string& url, std::string* why) {
            opened.push_back(url);
            *why = problem;
            return problem.empty();
        });
    }
    void TearDown() override { NativeIOS_objc::sharedNative()->setUrlOpener(nullptr); }

    NativeIOS native;
    std::vector<std::string> opened;
    std::string problem;  // the opener's answer: empty when it opens
};

TEST_F(NativeLinkTest, OpensHttpAndHttpsLinks) {
    native.openLink("https://example.org/makers?a=1&b=2");
    // The scheme is matched without regard to case, and the address is handed on with its spelling
    // unchanged.
    native.openLink("HTTP://example.org");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/makers?a=1&b=2", "HTTP://example.org"}));
}

TEST_F(NativeLinkTest, RefusesOtherAddresses) {
    for (const char* url : {"", "ftp://example.org", "file:///etc/passwd", "javascript:alert(1)", "http://",
                            "https:example.org", "-https://example.org", "https://a b", "https://a\nb",
                            "example.org", "httpsx://example.org"}) {
        native.openLink(url);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(NativeLinkTest, StorePageOfAnItem) {
    native.openStore("1234567890");
    // Only an id made of digits becomes a store address, so opened ends with the single entry from
    // the first call.
    for (const char* id : {"", "12 34", "../1", "1;reboot", "1/2", "1?x=2"}) native.openStore(id);
    EXPECT_EQ(opened, std::vector<std::string>{"https://apps.apple.com/app/id1234567890"});
}

// A page the desktop cannot open is told to the player with the reason; an
// address refused before it reached the desktop only in the log.
TEST_F(NativeLinkTest, APageTheDesktopCannotOpenIsToldInAnAlert) {
    problem = "no web browser is set up on this desktop";
    struct Case {
        std::function<void()> open;
        std::string alert;  // empty: none
    };
    // The first two calls reach the opener, which fails with the text in problem. The third stops
    // at the scheme check, so no alert is expected.
    const Case cases[] = {
        {[this] { native.openLink("https://example.org/makers"); },
         "Alert: Something went wrong: https://example.org/makers cannot open: no web browser is set up on this "
         "desktop.\n"},
        {[this] { native.openStore("1234567890"); },
         "Alert: Something went wrong: https://apps.apple.com/app/id1234567890 cannot open: no web browser is set up "
         "on this desktop.\n"},
        {[this] { native.openLink("ftp://example.org"); }, ""},
    };
    for (const Case& c : cases) {
        // GetCapturedStdout also ends the capture, so each round has to start its own before the
        // call.
        testing::internal::CaptureStdout();
        c.open();
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.alert.empty()) {
            EXPECT_EQ(log.find("Alert:"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(c.alert), std::string::npos) << log;
        }
    }
    // The sign-in asks without an alert of its own and gets the reason.
    std::string why;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(NativeIOS_objc::sharedNative()->openLink("https://example.org/sign-in", &why));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Alert:"), std::string::npos);
    EXPECT_EQ(why, problem);
}

// The real launcher: no shell, each argument as it is, and the error of a
// program that cannot start.
TEST(ProcessLauncherTest, StartsProgramsWithoutAShell) {
    ge::test::TempFolder folder;
    // A shell would cut this name at the space and the semicolon and run the rest as a second
    // command. Passed as one argument, it names one file.
    const std::string name = folder / "a b; touch injected";
    ASSERT_TRUE(launchDetached({"touch", name}));
    // The file may appear after the launch has returned, so this polls up to 500 times 10 ms,
    // about 5 seconds, and leaves as soon as the file exists.
    for (int i = 0; i < 500 && !std::filesystem::exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));

    EXPECT_FALSE(launchDetached({folder / "no-such-program"}));
    EXPECT_FALSE(launchDetached({}));
}

TEST(LocalFileUtilsTest, CreateDirectory) {
    ge::test::TempFolder folder;
    LocalFileUtils files;
    const std::string cache = folder / "upcache";
    EXPECT_TRUE(files.createDirectory(cache));
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    folder.write("upcache/picture.jpg", "jpeg");
    EXPECT_TRUE(files.createDirectory(cache));  // already there: untouched
    EXPECT_EQ(folder.read("upcache/picture.jpg"), "jpeg");

    // Only the last folder of a path is made: with its parent absent the call fails and leaves
    // nothing behind.
    EXPECT_FALSE(files.createDirectory(folder / "missing/upcache"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    folder.write("plain", "x");
    // An existing path counts as success only if it is a directory.
    EXPECT_FALSE(files.createDirectory(folder / "plain"));
}

TEST(LocalFileUtilsTest, RemoveFile) {
    ge::test::TempFolder folder;
    LocalFileUtils files;
    folder.write("shot.png", "png");
    folder.write("other.png", "png");
    // Zero means removed, the reverse of createDirectory's bool; a file already gone gives a
    // nonzero result.
    EXPECT_EQ(files.removeFile(folder / "shot.png"), 0);
    EXPECT_NE(files.removeFile(folder / "shot.png"), 0);
    EXPECT_EQ(folder.list(), std::vector<std::string>{"other.png"});
}

// A game centre that records what reaches it.
class RecordingGameCenter : public GameCenterService {
public:
    void authenticate(std::function<void(const std::string&)> handler) override {
        ++authentications;
        // Answers at once and leaves signedIn alone, so a test decides by itself when the player
        // counts as signed in.
        if (handler) handler("not signed in");
    }
    bool isAuthenticated() const override { return signedIn; }
    void reportScore(const std::string& leaderboard, int64_t value) override {
        reports.emplace_back(leaderboard, value);
    }

    bool signedIn = false;
    int authentications = 0;
    std::vector<std::pair<std::string, int64_t>> reports;
};

TEST(GameCenterPortTest, ScoresReachOnlyASignedInPlayer) {
    GameCenterPort_objc::initGameCenter();                    // none here: only logged
    GameCenterPort::postScoreToGameCenter("high_score", 10);  // dropped

    RecordingGameCenter center;
    // The service is a pointer to a local object, so it must be cleared before the test returns.
    GameCenterPort_objc::setService(&center);
    GameCenterPort_objc::initGameCenter();
    EXPECT_EQ(center.authentications, 1);

    GameCenterPort::postScoreToGameCenter("high_score", 100);
    EXPECT_TRUE(center.reports.empty());

    center.signedIn = true;
    GameCenterPort::postScoreToGameCenter("high_score", 4242);
    GameCenterPort::postScoreToGameCenter(nullptr, 1);
    // One entry in the whole list: the scores 10 and 100 were not kept for a later sign-in, and
    // the null leaderboard name was dropped although the player is signed in.
    EXPECT_EQ(center.reports, (std::vector<std::pair<std::string, int64_t>>{{"high_score", 4242}}));
    GameCenterPort_objc::setService(nullptr);
}

}  // namespace
