// The game's sound starts without waiting for rtkit, and quits without
// waiting for it either: the game (ge-sound-tap-probe, without the right to
// set real-time scheduling itself, so that it asks rtkit as a desktop
// user's game does) on the private sound server, with its system bus a
// private one where rtkit is missing or hung (it takes the name and never
// answers).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/TempFolder.h"
#include "support/ChildProcess.h"
#include "support/FakeRtkit.h"
#include "support/PrivateSoundServer.h"

namespace ge::test {
namespace {

using RealtimeClock = std::chrono::steady_clock;

// The number a line "<what> <number>" of the output gives, or -1.
long numberAfter(const std::string& output, const std::string& what) {
    const size_t at = output.find(what + " ");
    return at == std::string::npos ? -1 : std::stol(output.substr(at + what.size() + 1));
}

TEST(RealtimeRequestTest, NeitherTheStartNorTheQuitWaitsForRtkit) {
    PrivateSoundServer& server = PrivateSoundServer::shared();
    if (!server.start()) GTEST_SKIP() << "no private sound server: " << server.failure();
    TempFolder folder;
    PrivateBus bus(folder.path());
    if (!bus.running()) GTEST_SKIP() << bus.failure();

    for (const bool hung : {false, true}) {
        SCOPED_TRACE(hung ? "rtkit hung" : "no rtkit");
        std::unique_ptr<FakeRtkit> rtkit;
        if (hung) {
            rtkit = std::make_unique<FakeRtkit>(bus.address(), FakeRtkit::Answer::Never);
            ASSERT_TRUE(rtkit->ready());
        }
        ChildProcess game(GE_SOUND_TAP_PROBE, {"unprivileged"},
                          {"PULSE_SERVER=" + server.address(), "ALSOFT_DRIVERS=pulse",
                           "DBUS_SYSTEM_BUS_ADDRESS=" + bus.address(), "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(game.waitForLine("playing", std::chrono::seconds(30))) << game.output();
        if (hung) {
            // The sound plays, and its thread asks rtkit for real time...
            for (int i = 0; i < 1000 && !rtkit->asked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(rtkit->asked()) << game.output();
            // ...while nothing that came before waited for the answer: the
            // request still waits for it (it gives up after seconds).
            EXPECT_FALSE(rtkit->askerGone()) << game.output();
        } else {
            // Said at once (whether before the start's end or after).
            const char* refusal = "real-time scheduling is not offered (rtkit does not answer";
            EXPECT_TRUE(game.output().find(refusal) != std::string::npos ||
                        game.waitForLine(refusal, std::chrono::seconds(10)))
                << game.output();
        }
        const RealtimeClock::time_point quit = RealtimeClock::now();
        ::kill(game.pid(), SIGTERM);
        ASSERT_TRUE(game.waitForLine("ended", std::chrono::seconds(30))) << game.output();
        const double quitMs = std::chrono::duration<double, std::milli>(RealtimeClock::now() - quit).count();
        // Cancelled, not given up on: no refusal was said.
        if (hung) {
            EXPECT_EQ(game.output().find("not offered"), std::string::npos) << game.output();
        }
        // Well within the three seconds the request would wait for rtkit
        // (under a second unless a sanitizer slows the quit).
        EXPECT_LT(quitMs, 2000) << game.output();
        EXPECT_EQ(game.wait(), 0) << game.output();
        std::printf("%s: ready %ld ms after the start, ended %.0f ms after the quit\n",
                    hung ? "rtkit hung" : "no rtkit", numberAfter(game.output(), "ready"), quitMs);
    }
}

}  // namespace
}  // namespace ge::test
