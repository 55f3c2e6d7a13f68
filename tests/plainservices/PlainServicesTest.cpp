// A program without the director: the sound area and the areas below it,
// with the director's library left off the link line (tests/CMakeLists.txt;
// the check plain_services_link looks for its symbols all the same).
// Services::getInstance gives it plain services: a scheduler its own loop
// steps, an event dispatcher, files, and sound heard on a private sound
// server.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/GSAudioManager.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "base/Services.h"
#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "scene/EventDispatcher.h"
#include "support/PrivateSoundServer.h"

extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:intercept_tls_get_addr=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

namespace ge::test {
namespace {

// Passes of the program's loop until `done`, for up to ten seconds (a bound
// for a loaded machine, never a measure).
bool passUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Services::getInstance()->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The services have no frame, yet whatever asks gets an answer: timers run
// on the loop's passes by the time that passed, work handed over by another
// thread runs on the next pass, custom events reach their listeners.
TEST(PlainServicesTest, TheProgramsLoopStepsTheSchedulerAndEventsArrive) {
    Services* services = Services::getInstance();
    ASSERT_NE(services, nullptr);
    Scheduler* scheduler = services->getScheduler();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(services->getOpenGLView(), nullptr);
    EXPECT_EQ(services->getRenderer(), nullptr);
    EXPECT_EQ(services->getRunningScene(), nullptr);
    services->drawScene();
    EXPECT_TRUE(services->convertToGL(Vec2(3, 4)).equals(Vec2(3, 4))) << "no view: the point as it is";
    EXPECT_EQ(Services::getInstance(), services) << "one set";

    int fired = 0;
    float waited = 0;
    const auto started = std::chrono::steady_clock::now();
    scheduler->schedule([&](float dt) {
            ++fired;
            waited = dt;
        }, this, 0.05f, 0, 0.0f, false, "once");
    ASSERT_TRUE(passUntil([&] { return fired > 0; }));
    EXPECT_GE(waited, 0.05f);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    for (int i = 0; i < 3; ++i) services->mainLoop();
    EXPECT_EQ(fired, 1) << "once only";

    bool handedOver = false;
    std::thread([&] { scheduler->performFunctionInMainThread([&] { handedOver = true; }); }).join();
    EXPECT_FALSE(handedOver);
    services->mainLoop();
    EXPECT_TRUE(handedOver);

    EventDispatcher* events = services->getEventDispatcher();
    ASSERT_NE(events, nullptr);
    int heard = 0;
    EventListenerCustom* listener = events->addCustomEventListener("plain_event", [&](EventCustom*) { ++heard; });
    events->dispatchCustomEvent("plain_event");
    EXPECT_EQ(heard, 1);
    events->removeEventListener(listener);
}

// Music by file name, through the file service and the sound server's
// client: its tone is what the server's output plays.
TEST(PlainServicesTest, MusicIsHeardOnTheSoundServer) {
    PrivateSoundServer& server = PrivateSoundServer::shared();
    if (!server.start()) GTEST_SKIP() << "no private sound server: " << server.failure();
    TempFolder folder;
    const std::string music = folder / "tone.wav";
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(music.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> tone(info.samplerate * 3);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(16000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / info.samplerate));
    sf_writef_short(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);

    audio::SimpleAudioEngine* engine = audio::SimpleAudioEngine::getInstance();
    engine->playBackgroundMusic(music.c_str(), true);
    // At once, or once the program's loop has seen the sound server's first
    // reading.
    EXPECT_TRUE(passUntil([engine] { return engine->isBackgroundMusicPlaying(); }));
    std::vector<float> recorded = server.record("game_out", 1.0);
    ASSERT_FALSE(recorded.empty());
    recorded.erase(recorded.begin(), recorded.begin() + static_cast<long>(recorded.size() / 2));
    float peak = 0;
    for (float sample : recorded) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.1f) << "the output was silent";
    engine->stopBackgroundMusic();
    GSAudioManager::end();
}

}  // namespace
}  // namespace ge::test

int main(int argc, char** argv) {
    // Everything written stays in the build tree; no desktop service is met.
    const std::string home = std::string(GE_BINARY_DIR) + "/test-home";
    ::mkdir(home.c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-session-bus").c_str(), 1);
    ge::prepareAudioEnvironment({"plain services test", "test_plain_services", ""});
    // Before the first sound, so that OpenAL and the session both find it.
    ge::test::PrivateSoundServer::shared().start();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ge::test::PrivateSoundServer::shared().stop();
    return result;
}
