#pragma once
// The fixture of the tests against the private sound server: the game's
// audio manager with its output on the server, the main run loop (where the
// session hears the news) turned while the tests wait, and what the server
// shows of the game's stream.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/AudioSession.h"
#include "platform/linux/app/RunLoop.h"
#include "support/AudioTestSupport.h"
#include "support/PrivateSoundServer.h"

namespace ge::test {

class SoundServerTest : public ::testing::Test {
protected:
    static constexpr double kToneHz = 440.0;

    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no private sound server: " << server.failure();
        session = AudioSession::getInstance();
    }
    void TearDown() override {
        GSAudioManager::end();
        AudioDevice::setApplicationInBackground(false);
    }

    // Turns the main run loop until `done`, for up to ten seconds (a bound
    // for a loaded machine, never a measure).
    static bool turnUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunLoop::main()->runOnce(10000);
        }
        return true;
    }

    // A manager playing a long looping tone as music, with a short effect in
    // buffer 0 and a second of the tone in buffer 1.
    GSAudioManager* playingManager() {
        GSAudioManager* manager = GSAudioManager::sharedManager();
        EXPECT_TRUE(manager->soundEngine()->functioning());
        manager->playBackgroundMusic(
            writeTone(folder / "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 5.0, kToneHz), true);
        // At once, or when the session's first reading comes.
        EXPECT_TRUE(turnUntil([manager] { return manager->isBackgroundMusicPlaying(); }));
        EXPECT_TRUE(manager->soundEngine()->loadBufferFromData(0, effect.data(), AL_FORMAT_MONO16, 4000, 22050));
        std::vector<short> tone(22050);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<short>(8000 * std::sin(2 * M_PI * kToneHz * i / 22050));
        EXPECT_TRUE(manager->soundEngine()->loadBufferFromData(1, tone.data(), AL_FORMAT_MONO16,
                                                               static_cast<int>(tone.size() * sizeof(short)), 22050));
        return manager;
    }

    // The game's stream on the server once `until` holds for it.
    bool ownStream(const std::function<bool(const ServerStream&)>& until, ServerStream* found = nullptr) {
        return turnUntil([&] {
            for (const ServerStream& stream : server.streamsOf(::getpid())) {
                if (!until(stream)) continue;
                if (found) *found = stream;
                return true;
            }
            return false;
        });
    }

    // Whether `sink` plays the game's tone now: a second of its sound, of
    // which the last half is measured.
    bool sinkPlaysTheTone(const std::string& sink) {
        std::vector<float> recorded = server.record(sink, 1.0);
        recorded.erase(recorded.begin(), recorded.begin() + static_cast<long>(recorded.size() / 2));
        return toneLevel(recorded, 44100, kToneHz) > 0.05;
    }

    PrivateSoundServer& server = PrivateSoundServer::shared();
    AudioSession* session = nullptr;
    TempFolder folder;
    std::vector<short> effect = std::vector<short>(2000, 1000);
};

}  // namespace ge::test
