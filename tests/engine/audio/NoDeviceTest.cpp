// A machine without any audio output: every effect answers GS_MUTE, music
// stays silent, and nothing fails.
#include <sndfile.h>

#include "support/AudioTestSupport.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "audio/SimpleAudioEngineOpenAL.h"
#include "engine/platform/TempFolder.h"

namespace ge::test {
namespace {

// The members set the order of events: noDevice is built before the test body runs, so the engine
// opens with no output to find, and it is destroyed only after TearDown has ended the engine.
class NoDeviceTest : public ::testing::Test {
protected:
    void TearDown() override { SimpleAudioEngine::end(); }
    ScopedAudioDeviceSource noDevice{std::make_shared<NoAudioDevice>()};
    TempFolder folder;
};

TEST_F(NoDeviceTest, TheEngineDeclinesEverything) {
    GSSoundEngine* engine = new GSSoundEngine();
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->openALContext(), nullptr);
    // 100 samples of 16 bits are the 200 bytes passed below, so the size and format agree and the
    // refusal comes from the missing device.
    std::vector<short> pcm(100, 0);
    EXPECT_FALSE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 200, 22050));
    EXPECT_FALSE(engine->unloadBuffer(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    engine->stopSound(1);
    engine->pauseAllSounds();
    engine->resumeAllSounds();
    engine->stopAllSounds();
    // The gain is kept as plain state even though there is no device to apply it to, so it reads
    // back as 0.4 at the end.
    engine->setMasterGain(0.4f);
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    engine->release();
}

TEST_F(NoDeviceTest, TheGamesCallsPlayNothingAndFailNothing) {
    // Both files really exist. A missing effect file also answers GS_MUTE, so without them the
    // checks below would not show that the device is the cause.
    std::string effect = writeTone(folder / "button_0.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.1, 440.0);
    std::string music = writeTone(folder / "bg_music_0.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 0.5, 330.0);
    audio::SimpleAudioEngine* facade = audio::SimpleAudioEngine::getInstance();
    facade->setBackgroundMusicVolume(0.3f);
    facade->setEffectsVolume(1.0f);
    EXPECT_FLOAT_EQ(facade->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(facade->getEffectsVolume(), 1.0f);
    facade->playBackgroundMusic(music.c_str(), true);
    EXPECT_FALSE(facade->isBackgroundMusicPlaying());
    EXPECT_EQ(facade->playEffect(effect.c_str()), GS_MUTE);
    std::uint32_t sea = facade->playEffect(effect.c_str(), true);
    EXPECT_EQ(sea, GS_MUTE);
    // The id passed here is GS_MUTE itself, as a game would do that stores the answer of
    // playEffect and stops it later without looking.
    facade->stopEffect(sea);
    facade->pauseBackgroundMusic();
    facade->resumeBackgroundMusic();
    facade->rewindBackgroundMusic();
    EXPECT_FALSE(facade->isBackgroundMusicPlaying());
    facade->stopBackgroundMusic();
    facade->preloadEffect(effect.c_str());
    facade->unloadEffect(effect.c_str());
    facade->stopAllEffects();
    EXPECT_TRUE(GSAudioManager::sharedManager()->isDeviceMuted());
}

}  // namespace
}  // namespace ge::test
