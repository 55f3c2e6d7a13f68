// The game's sound starts without waiting for rtkit, and quits without
// waiting for it either: the game (ge-sound-tap-probe, without the right to
// set real-time scheduling itself, so that it asks rtkit as a desktop
// user's game does) on the private sound server, with its system bus a
// private one where rtkit is missing or hung (it takes the name and never
// answers). The request ends before the thread it names.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/AudioSession.h"
#include "platform/linux/sound/server/SoundServerConnection.h"
#include "support/ChildProcess.h"
#include "support/FakeRtkit.h"
#include "support/PrivateSoundServer.h"
#include "support/RealtimeRights.h"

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
        ASSERT_TRUE(game.waitForLine("playing", std::chrono::seconds(30))) << game.report();
        if (hung) {
            // The sound plays, and its thread asks rtkit for real time...
            for (int i = 0; i < 1000 && !rtkit->asked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(rtkit->asked()) << game.report();
            // ...while nothing that came before waited for the answer: the
            // request still waits for it (it gives up after seconds).
            EXPECT_FALSE(rtkit->askerGone()) << game.report();
        } else {
            // Said at once (whether before the start's end or after).
            const char* refusal = "real-time scheduling is not offered (rtkit does not answer";
            EXPECT_TRUE(game.output().find(refusal) != std::string::npos ||
                        game.waitForLine(refusal, std::chrono::seconds(10)))
                << game.report();
        }
        const RealtimeClock::time_point quit = RealtimeClock::now();
        ::kill(game.pid(), SIGTERM);
        ASSERT_TRUE(game.waitForLine("ended", std::chrono::seconds(30))) << game.report();
        const double quitMs = std::chrono::duration<double, std::milli>(RealtimeClock::now() - quit).count();
        // Cancelled, not given up on: no refusal was said.
        if (hung) {
            EXPECT_EQ(game.output().find("not offered"), std::string::npos) << game.report();
        }
        // Well within the three seconds the request would wait for rtkit
        // (under a second unless a sanitizer slows the quit).
        EXPECT_LT(quitMs, 2000) << game.report();
        EXPECT_TRUE(ChildProcess::exitedWith(game.wait(), 0)) << game.report();
        std::printf("%s: ready %ld ms after the start, ended %.0f ms after the quit\n",
                    hung ? "rtkit hung" : "no rtkit", numberAfter(game.output(), "ready"), quitMs);
    }
}

// When the streams' connection ends, rtkit (which holds the request for the
// sound thread unanswered) sees the game leave the bus while the thread the
// request names still runs: the request ends first, and needs no lock of the
// connection's loop to end, which is held meanwhile so that the loop's
// thread cannot end before it. In a process of its own, which gives up the
// right to set real-time scheduling itself, so that it asks rtkit.
TEST(RealtimeRequestTest, TheRequestEndsBeforeTheThreadItNames) {
    PrivateSoundServer& server = PrivateSoundServer::shared();
    if (!server.start()) GTEST_SKIP() << "no private sound server: " << server.failure();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [&server] {
        // The child's own daemons go with it: they would hold the test's
        // pipe open.
        TempFolder folder;
        auto bus = std::make_unique<PrivateBus>(folder.path());
        std::unique_ptr<FakeRtkit> rtkit;
        auto end = [&](const char* what, int status) {
            std::fprintf(stderr, "%s\n", what);
            rtkit.reset();
            bus.reset();
            server.stop();
            ::_exit(status);
        };
        auto fail = [&](const char* what) { end(what, 1); };
        if (!bus->running()) fail(bus->failure().c_str());
        if (!giveUpOwnRealtime()) fail("the process cannot give up real-time scheduling");
        rtkit = std::make_unique<FakeRtkit>(bus->address(), FakeRtkit::Answer::HoldsTheRequest);
        if (!rtkit->ready()) fail("no fake rtkit on the bus");
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().c_str(), 1);
        // The sound plays, and its thread asks for real time.
        GSSoundEngine* engine = GSAudioManager::sharedManager()->soundEngine();
        std::vector<short> silence(4410, 0);
        engine->loadBufferFromData(0, silence.data(), AL_FORMAT_MONO16, static_cast<int>(silence.size() * 2), 44100);
        engine->playSound(0, 0, 1, 0, 1, true);
        for (int i = 0; i < 1000 && rtkit->thread() == 0; ++i) ::usleep(10000);
        if (rtkit->thread() == 0) fail("the sound thread never asked rtkit");

        std::shared_ptr<SoundServerConnection> streams =
            SoundServerConnection::shared(SoundServerConnection::Purpose::Streams);
        std::thread ending;
        {
            SoundServerConnection::Lock lock(streams.get());
            ending = std::thread([] { SoundServerConnection::shutdown(); });
            // A second and a half at most: the request would give up
            // waiting by itself after three.
            for (int i = 0; i < 150 && !rtkit->askerGone(); ++i) ::usleep(10000);
        }
        ending.join();
        for (int i = 0; i < 500 && !rtkit->askerGone(); ++i) ::usleep(10000);
        if (!rtkit->askerGone()) fail("the request never ended");
        if (!rtkit->threadRanWhenAskerLeft()) fail("the request ended after the thread it names");
        streams.reset();
        AudioSession::shutdown();
        GSAudioManager::end();
        end("ended in order", 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "ended in order");
}

}  // namespace
}  // namespace ge::test
