// What actually comes out: the engine and the music player on a loopback
// device whose mix the tests render and measure.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "support/AudioPlayerTestAccess.h"
#include "support/AudioTestSupport.h"
#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "platform/linux/sound/openal/AudioPlayer.h"
#include "platform/linux/sound/AudioSession.h"
#include "engine/platform/TempFolder.h"

namespace ge::test {
namespace {

constexpr int kRate = 44100;
// OpenAL ramps gains over the first few milliseconds of a change: measure after.
constexpr int kSettle = 2048;
constexpr int kWindow = 8192;

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_shared<LoopbackAudioDeviceSource>(kRate, 2);
        source = std::make_unique<ScopedAudioDeviceSource>(device);
    }
    void TearDown() override { source.reset(); }

    // Renders the settling frames away, then a measuring window.
    std::vector<float> settleAndRender() {
        renderLeft(*device, kSettle);
        return renderLeft(*device, kWindow);
    }

    std::shared_ptr<LoopbackAudioDeviceSource> device;
    std::unique_ptr<ScopedAudioDeviceSource> source;
    TempFolder folder;
};

class LoopbackEffectTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        engine = new GSSoundEngine();
        ASSERT_TRUE(engine->functioning());
        std::string tone = writeTone(folder / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, 1.0, 440.0);
        ASSERT_TRUE(engine->loadBuffer(0, tone));
    }
    void TearDown() override {
        engine->release();
        LoopbackTest::TearDown();
    }
    GSSoundEngine* engine = nullptr;
};

TEST_F(LoopbackEffectTest, AnEffectSoundsAtItsFrequency) {
    std::vector<float> quiet = settleAndRender();
    EXPECT_EQ(peak(quiet), 0.0f);

    ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    ASSERT_NE(id, GS_MUTE);
    ASSERT_NE(id, GS_NO_SOURCE);
    std::vector<float> out = settleAndRender();
    double at440 = toneLevel(out, kRate, 440.0);
    EXPECT_GT(at440, 0.1);
    EXPECT_LT(toneLevel(out, kRate, 1000.0), at440 / 20);
    EXPECT_LT(toneLevel(out, kRate, 220.0), at440 / 20);

    engine->stopSound(id);
    EXPECT_EQ(peak(settleAndRender()), 0.0f);
}

TEST_F(LoopbackEffectTest, MutedRendersSilenceAndUnmutingRestoresTheLevel) {
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    double before = toneLevel(settleAndRender(), kRate, 440.0);
    engine->setMute(true);
    EXPECT_EQ(peak(settleAndRender()), 0.0f);
    engine->setMute(false);
    EXPECT_NEAR(toneLevel(settleAndRender(), kRate, 440.0), before, before * 0.05);
}

TEST_F(LoopbackEffectTest, HalfGainHalvesTheLevel) {
    ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    double full = toneLevel(settleAndRender(), kRate, 440.0);
    engine->stopSound(id);
    engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, true);
    double half = toneLevel(settleAndRender(), kRate, 440.0);
    EXPECT_NEAR(half / full, 0.5, 0.03);
    // The master gain scales every effect the same way.
    engine->setMasterGain(0.5f);
    EXPECT_NEAR(toneLevel(settleAndRender(), kRate, 440.0) / full, 0.25, 0.03);
}

class LoopbackMusicTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        manager = GSAudioManager::sharedManager();
        ASSERT_TRUE(manager->soundEngine()->functioning());
    }
    void TearDown() override {
        GSAudioManager::end();
        LoopbackTest::TearDown();
    }

    // Renders `seconds` in small steps at about the pace of a real device
    // (the player's thread keeps its queue full meanwhile) and returns the
    // last window; `all` receives everything rendered.
    std::vector<float> play(double seconds, std::vector<float>* all = nullptr) {
        const int step = 1024;
        int frames = static_cast<int>(seconds * kRate);
        std::vector<float> rendered;
        for (int done = 0; done < frames; done += step) {
            std::vector<float> chunk = renderLeft(*device, step);
            rendered.insert(rendered.end(), chunk.begin(), chunk.end());
            std::this_thread::sleep_for(std::chrono::microseconds(1000000LL * step / kRate));
        }
        size_t keep = std::min<size_t>(rendered.size(), kWindow);
        std::vector<float> last(rendered.end() - static_cast<long>(keep), rendered.end());
        if (all) *all = std::move(rendered);
        return last;
    }

    // The longest run of silent samples.
    static int longestSilence(const std::vector<float>& samples) {
        int longest = 0, run = 0;
        for (float x : samples) {
            run = std::fabs(x) < 1e-4f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

    GSAudioManager* manager = nullptr;
};

// The player's thread may be held off (a busy machine): what it keeps queued
// plays on meanwhile, across the seams of the loop. Here the thread fills its
// queue, then refills nothing while 1.5 s are rendered at once: five passes
// of the 0.3 s track from the queue alone.
TEST_F(LoopbackMusicTest, LoopingMusicKeepsSoundingPastItsEnd) {
    std::string music = writeTone(folder / "music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, kRate, 0.3, 660.0);
    manager->playBackgroundMusic(music, true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    const int frames = kRate * 3 / 2;
    auto queued = [&] { return AudioPlayerTestAccess::queuedSeconds(*player); };
    ASSERT_TRUE(waitFor([&] { return queued() * kRate >= frames; }, 10.0)) << queued();

    std::vector<float> all;
    {
        const auto held = AudioPlayerTestAccess::holdRefills(*player);
        all = renderLeft(*device, frames);
    }
    const std::vector<float> late(all.end() - kWindow, all.end());
    EXPECT_GT(toneLevel(late, kRate, 660.0), 0.1);
    auto first = std::find_if(all.begin(), all.end(), [](float x) { return std::fabs(x) > 1e-4f; });
    ASSERT_NE(first, all.end());
    EXPECT_LT(longestSilence(std::vector<float>(first, all.end())), 8);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(LoopbackMusicTest, MusicPlayedOnceFallsSilentAtItsEnd) {
    std::string music = writeTone(folder / "once.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, 0.3, 660.0);
    bool finished = false;
    manager->setBackgroundMusicCompletionListener([&] { finished = true; });
    manager->playBackgroundMusic(music, false);
    EXPECT_GT(toneLevel(play(0.2), kRate, 660.0), 0.1);
    EXPECT_EQ(peak(play(0.6)), 0.0f);
    EXPECT_TRUE(waitFor([&] { return finished; }, 5.0));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(LoopbackMusicTest, PauseResumeAndRewind) {
    std::string music = writeTone(folder / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, 3.0, 550.0);
    manager->playBackgroundMusic(music, false);
    EXPECT_GT(toneLevel(play(0.5), kRate, 550.0), 0.1);
    AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);

    manager->pauseBackgroundMusic();
    double pausedAt = player->currentTime();
    EXPECT_GT(pausedAt, 0.3);
    EXPECT_EQ(peak(play(0.3)), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);

    manager->resumeBackgroundMusic();
    EXPECT_GT(toneLevel(play(0.3), kRate, 550.0), 0.1);
    EXPECT_GT(player->currentTime(), pausedAt + 0.2);

    manager->rewindBackgroundMusic();
    EXPECT_LT(player->currentTime(), 0.05);
    EXPECT_GT(toneLevel(play(0.2), kRate, 550.0), 0.1);
    EXPECT_LT(player->currentTime(), 0.5);

    // A stop keeps the place but a resume after it does nothing.
    manager->stopBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_EQ(peak(play(0.2)), 0.0f);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The manager drops the OpenAL context when an interruption begins; the
// music must fall silent all the same, and play on from where it was when
// the interruption ends.
TEST_F(LoopbackMusicTest, AnInterruptionSilencesTheMusicUntilItEnds) {
    std::string music = writeTone(folder / "call.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, 3.0, 550.0);
    manager->playBackgroundMusic(music, false);
    EXPECT_GT(toneLevel(play(0.3), kRate, 550.0), 0.1);
    AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);

    AudioSession::getInstance()->beginInterruption();
    ASSERT_EQ(AudioDevice::currentContext(), nullptr);
    const double pausedAt = player->currentTime();
    EXPECT_EQ(peak(play(0.3)), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);

    AudioSession::getInstance()->endInterruption();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_GT(toneLevel(play(0.3), kRate, 550.0), 0.1);
    EXPECT_GT(player->currentTime(), pausedAt + 0.2);
}

TEST_F(LoopbackMusicTest, MusicVolumeAndMuteReachTheOutput) {
    std::string music = writeTone(folder / "vol.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, 3.0, 550.0);
    manager->playBackgroundMusic(music, true);
    double full = toneLevel(play(0.3), kRate, 550.0);
    manager->backgroundMusic()->setVolume(0.5f);
    EXPECT_NEAR(toneLevel(play(0.2), kRate, 550.0) / full, 0.5, 0.05);
    manager->setMute(true);
    EXPECT_EQ(peak(play(0.2)), 0.0f);
    // Loading the same track again while muted keeps it silent.
    manager->audioSourceLoad(music, kASC_Left);
    manager->rewindBackgroundMusic();
    EXPECT_EQ(peak(play(0.2)), 0.0f);
    manager->setMute(false);
    EXPECT_NEAR(toneLevel(play(0.2), kRate, 550.0) / full, 0.5, 0.05);
}

}  // namespace
}  // namespace ge::test
