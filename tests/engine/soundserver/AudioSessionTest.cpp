// The audio session over a real sound server (a private PulseAudio daemon),
// with the game's sound going out through OpenAL's PulseAudio backend: other
// programs' audio holds the music back, the route is the default output, and
// the server holding the game's streams back, or its output vanishing,
// interrupts the game's sound until it is over.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <chrono>
#include <functional>

#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "engine/platform/TempFolder.h"
#include "engine/soundserver/PrivateSoundServer.h"
#include "platform/linux/AudioDevice.h"
#include "platform/linux/AudioSession.h"
#include "platform/linux/RunLoop.h"
#include "support/AudioTestSupport.h"

namespace ge::test {
namespace {

class AudioSessionServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << "no private sound server: " << server.failure();
        session = AudioSession::getInstance();
    }
    void TearDown() override { GSAudioManager::end(); }

    // Turns the main run loop (where the session hears the news) until
    // `done`, for up to ten seconds.
    static bool turnUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunLoop::main()->runOnce(10000);
        }
        return true;
    }

    // A manager playing a long looping tone, with an effect loaded in buffer 0.
    GSAudioManager* playingManager() {
        GSAudioManager* manager = GSAudioManager::sharedManager();
        EXPECT_TRUE(manager->soundEngine()->functioning());
        manager->playBackgroundMusic(
            writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 5.0, 440.0), true);
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        EXPECT_TRUE(manager->soundEngine()->loadBufferFromData(0, effect.data(), AL_FORMAT_MONO16, 4000, 22050));
        return manager;
    }

    // The music plays again, the context is back and effects play.
    static void expectSoundBack(GSAudioManager* manager) {
        EXPECT_FALSE(manager->interrupted());
        EXPECT_TRUE(manager->audioSessionActive());
        EXPECT_EQ(AudioDevice::currentContext(), manager->soundEngine()->openALContext());
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        EXPECT_LT(manager->soundEngine()->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
    }
    static void expectInterrupted(GSAudioManager* manager) {
        EXPECT_TRUE(manager->interrupted());
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        EXPECT_EQ(AudioDevice::currentContext(), nullptr);
    }

    PrivateSoundServer& server = PrivateSoundServer::shared();
    AudioSession* session = nullptr;
    TempFolder folder;
    std::vector<short> effect = std::vector<short>(2000, 1000);
};

TEST_F(AudioSessionServerTest, AnotherProgramsAudioHoldsTheMusicBackAndTheGamesOwnDoesNot) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_SOLO_AMBIENT);
    EXPECT_TRUE(manager->willPlayBackgroundMusic());

    std::unique_ptr<ChildProcess> other = server.play("music");
    ASSERT_TRUE(turnUntil([&] { return session->isOtherAudioPlaying(); }));
    GSAudioManager::end();
    manager = GSAudioManager::sharedManager();
    EXPECT_EQ(manager->audioSessionCategory(), AudioSession::CATEGORY_AMBIENT);
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    manager->playBackgroundMusic(
        writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1.0, 440.0), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // The other program goes; the game's output, opened while it played,
    // plays on and is no other audio.
    other.reset();
    EXPECT_TRUE(turnUntil([&] { return !session->isOtherAudioPlaying(); }));
    std::string streams;
    server.pactl("list sink-inputs", &streams);
    EXPECT_NE(streams.find("application.process.id = \"" + std::to_string(::getpid()) + "\""), std::string::npos)
        << streams;
}

TEST_F(AudioSessionServerTest, TheRouteIsTheDefaultOutput) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    EXPECT_EQ(session->currentRoute(), "game_out");
    EXPECT_FALSE(manager->isDeviceMuted());

    std::string index;
    ASSERT_EQ(server.pactl("load-module module-null-sink sink_name=headset", &index), 0) << index;
    index = index.substr(0, index.find('\n'));
    ASSERT_EQ(server.pactl("set-default-sink headset"), 0);
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "headset"; })) << session->currentRoute();
    server.pactl("set-default-sink game_out");
    server.pactl("unload-module " + index);
    EXPECT_TRUE(turnUntil([&] { return session->currentRoute() == "game_out"; })) << session->currentRoute();
}

// As a desktop does for a call: while a "phone" stream plays, the server
// mutes the streams without a role (OpenAL's) and asks them to cork.
TEST_F(AudioSessionServerTest, TheServerHoldingTheGamesStreamsBackInterruptsUntilItLetsGo) {
    std::string cork;
    ASSERT_EQ(server.pactl("load-module module-role-cork trigger_roles=phone cork_roles=no_role", &cork), 0) << cork;
    cork = cork.substr(0, cork.find('\n'));
    GSAudioManager* manager = playingManager();

    std::unique_ptr<ChildProcess> call = server.play("phone");
    ASSERT_TRUE(turnUntil([&] { return session->systemInterrupted(); }));
    expectInterrupted(manager);

    call.reset();
    ASSERT_TRUE(turnUntil([&] { return !session->systemInterrupted(); }));
    expectSoundBack(manager);
    server.pactl("unload-module " + cork);
}

TEST_F(AudioSessionServerTest, TheOutputVanishingInterruptsUntilItIsBack) {
    GSAudioManager* manager = playingManager();

    ASSERT_EQ(server.pactl("unload-module module-null-sink"), 0);
    ASSERT_TRUE(turnUntil([&] { return session->systemInterrupted(); }));
    expectInterrupted(manager);
    EXPECT_TRUE(turnUntil([&] { return manager->isDeviceMuted(); })) << session->currentRoute();

    ASSERT_EQ(server.pactl("load-module module-null-sink sink_name=game_out"), 0);
    ASSERT_TRUE(turnUntil([&] { return !session->systemInterrupted(); }));
    expectSoundBack(manager);
    EXPECT_EQ(session->currentRoute(), "game_out");
}

}  // namespace
}  // namespace ge::test
