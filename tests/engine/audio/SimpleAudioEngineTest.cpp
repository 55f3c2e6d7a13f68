// The game's audio facade over the whole stack, on the null output device.
#include <AL/al.h>
#include <sndfile.h>

#include <cmath>
#include <limits>

#include "support/AudioTestSupport.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/GSAudioManager.h"
#include "audio/GSSoundEngine.h"
#include "audio/GSSoundSource.h"
#include "audio/SimpleAudioEngineOpenAL.h"
#include "base/AutoreleasePool.h"
#include "engine/platform/TempFolder.h"
#include "files/FileUtils.h"
#include "platform/linux/app/AssertionHandler.h"

namespace ge::test {
namespace {

// Gives each test a fresh facade and two real sound files, an effect of 0.2 s and music of 2 s.
// Ending the engine after each test keeps loaded buffers, volumes and switches from reaching the
// next one.
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        facade = audio::SimpleAudioEngine::getInstance();
        ASSERT_NE(facade, nullptr);
        effect = writeTone(folder / "effect.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.2, 440.0);
        music = writeTone(folder / "music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 2.0, 330.0);
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        SimpleAudioEngine::end();
        // The hook is global, so one set by a test would otherwise stay in place for the tests
        // after it.
        setAssertionHook(nullptr);
    }
    static bool isPlaying(std::uint32_t source) {
        // OpenAL leaves the variable untouched when the id is not a valid source, so the 0 makes
        // such an id count as not playing. A paused source also answers false.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    static GSSoundEngine* soundEngine() { return GSAudioManager::sharedManager()->soundEngine(); }

    audio::SimpleAudioEngine* facade = nullptr;
    TempFolder folder;
    std::string effect, music;
};

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne) {
    struct Clamp {
        float given;
        float set;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values outside the range go to the nearer end, 1.5 to 1 and -0.2 to 0. NaN has no nearer
    // end, since it fails every ordered comparison, and must come out as full volume.
    for (const Clamp& c : {Clamp{1.5f, 1.0f}, Clamp{-0.2f, 0.0f}, Clamp{0.3f, 0.3f}, Clamp{0.0f, 0.0f},
                           Clamp{1.0f, 1.0f}, Clamp{nan, 1.0f}}) {
        facade->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(facade->getEffectsVolume(), c.set) << c.given;
        facade->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(facade->getBackgroundMusicVolume(), c.set) << c.given;
    }
}

TEST_F(SimpleAudioEngineTest, EffectsPlayByNameAndMissingFilesAnswerMuteEveryTime) {
    // Looped, because the effect lasts only 0.2 s and could otherwise end between two of the
    // checks below.
    std::uint32_t id = facade->playEffect(effect.c_str(), true);
    ASSERT_LT(id, GS_MUTE);
    EXPECT_TRUE(isPlaying(id));
    facade->pauseEffect(id);
    EXPECT_FALSE(isPlaying(id));
    facade->resumeEffect(id);
    EXPECT_TRUE(isPlaying(id));
    facade->stopEffect(id);
    EXPECT_FALSE(isPlaying(id));

    std::string missing = folder / "missing.mp3";
    EXPECT_EQ(facade->playEffect(missing.c_str()), GS_MUTE);
    // Asked a second time because the first failure must not leave the name behind as if it were
    // loaded.
    EXPECT_EQ(facade->playEffect(missing.c_str()), GS_MUTE);
    // The stop, pause and resume calls take the sentinels harmlessly.
    for (std::uint32_t sentinel : {GS_MUTE, GS_NO_SOURCE}) {
        facade->stopEffect(sentinel);
        facade->pauseEffect(sentinel);
        facade->resumeEffect(sentinel);
    }
}

TEST_F(SimpleAudioEngineTest, NamesResolveThroughTheFileService) {
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    // The search paths belong to the shared FileUtils, so they are saved here and put back before
    // anything about the sounds is checked. An ASSERT failing in between would return from the
    // test early and leave the temporary folder as the only path for later tests; hence the
    // results are kept in locals first.
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({folder.path()});
    std::uint32_t id = facade->playEffect("effect.wav");
    facade->playBackgroundMusic("music.ogg", true);
    bool musicPlays = facade->isBackgroundMusicPlaying();
    files->setSearchPaths(saved);
    EXPECT_LT(id, GS_MUTE);
    EXPECT_TRUE(musicPlays);
}

TEST_F(SimpleAudioEngineTest, AKeptIdStopsWhateverLaterTookItsSource) {
    // Looping keeps this source, and each one taken below, busy for the whole test. If the sounds
    // ended, their sources would be free again and the test would no longer show a busy one being
    // taken over.
    std::uint32_t ambience = facade->playEffect(effect.c_str(), true);
    ASSERT_LT(ambience, GS_MUTE);
    // With every source busy a new effect still starts, on the source after
    // the one used last: 32 more plays come round to the ambience's source.
    std::uint32_t last = 0;
    for (int i = 0; i < 32; ++i) last = facade->playEffect(effect.c_str(), true);
    // The first 31 plays use the other sources and the 32nd comes round again, so two different
    // sounds have had the same id.
    EXPECT_EQ(last, ambience);
    EXPECT_TRUE(isPlaying(last));
    // An id names a source, not one playing of a sound. Stopping with the old id therefore
    // silences the newer effect, and a caller that keeps ids must forget them once its sound is
    // over.
    facade->stopEffect(ambience);
    EXPECT_FALSE(isPlaying(last));
}

TEST_F(SimpleAudioEngineTest, EffectsVolumeAppliesToLaterEffectsAtOnce) {
    facade->setEffectsVolume(0.25f);
    std::uint32_t id = facade->playEffect(effect.c_str());
    ASSERT_LT(id, GS_MUTE);
    // Starts at a value other than the expected one, so a query that fails cannot pass the check.
    // The effects volume is read back from the listener, whose gain scales every source of the
    // context, not from the single source.
    ALfloat listener = 0.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.25f);
}

TEST_F(SimpleAudioEngineTest, MusicPlaysStopsAndRemembersItsVolume) {
    // Set before any track is loaded: the volume has to be remembered and given to the player that
    // the next call brings into use.
    facade->setBackgroundMusicVolume(0.3f);
    facade->playBackgroundMusic(music.c_str(), true);
    EXPECT_TRUE(facade->isBackgroundMusicPlaying());
    EXPECT_TRUE(facade->willPlayBackgroundMusic());
    AudioPlayer* player = GSAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->volume(), 0.3f);

    // The pass with false comes last on purpose, as the rewind below must start the music again
    // from the state that kind of stop leaves.
    for (bool releaseData : {true, false}) {
        facade->playBackgroundMusic(music.c_str(), true);
        facade->stopBackgroundMusic(releaseData);
        EXPECT_FALSE(facade->isBackgroundMusicPlaying()) << releaseData;
    }
    // A rewind starts stopped music again, whereas a resume only continues music that was paused.
    facade->rewindBackgroundMusic();
    EXPECT_TRUE(facade->isBackgroundMusicPlaying());
    facade->pauseBackgroundMusic();
    EXPECT_FALSE(facade->isBackgroundMusicPlaying());
    facade->resumeBackgroundMusic();
    EXPECT_TRUE(facade->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, PreloadAndUnloadManageTheEffectsBuffer) {
    facade->preloadEffect(effect.c_str());
    GSSoundEngine* engine = soundEngine();
    // The first effect loaded gets buffer 0, and as this is the only effect in the test, its id
    // can be written out here.
    EXPECT_TRUE(engine->validateBufferId(0));
    facade->unloadEffect(effect.c_str());
    EXPECT_FALSE(engine->validateBufferId(0));
    // Playing loads the file again on demand, and the effect gets buffer 0 back.
    EXPECT_LT(facade->playEffect(effect.c_str()), GS_MUTE);
    EXPECT_TRUE(engine->validateBufferId(0));
}

TEST_F(SimpleAudioEngineTest, MuteAndEnabledReachEverySoundObject) {
    SimpleAudioEngine* platform = SimpleAudioEngine::sharedEngine();
    GSAudioManager* manager = GSAudioManager::sharedManager();
    // The switches are set at the top only; the checks then read them from the manager, the sound
    // engine and the music to show that they were passed down.
    platform->setMute(true);
    EXPECT_TRUE(manager->mute());
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->backgroundMusic()->mute());
    platform->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_EQ(facade->playEffect(effect.c_str()), GS_MUTE);
    // Both switches are put back before the last play, which must get a real source again, so
    // neither leaves anything behind.
    platform->setEnabled(true);
    platform->setMute(false);
    EXPECT_FALSE(manager->backgroundMusic()->mute());
    EXPECT_LT(facade->playEffect(effect.c_str()), GS_MUTE);
}

TEST_F(SimpleAudioEngineTest, ASoundSourceForAFileIsReservedForTheCaller) {
    SimpleAudioEngine* platform = SimpleAudioEngine::sharedEngine();
    // The file has not been preloaded, so this call has to load it before it can hand out a
    // source. A file that cannot be loaded gives a null pointer here, not one of the sentinel ids
    // that playEffect answers.
    GSSoundSource* source = platform->soundSourceForFile(effect);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(platform->soundSourceForFile(folder / "missing.wav"), nullptr);
}

TEST_F(SimpleAudioEngineTest, ASecondInstanceIsReportedAndLeavesTheSharedOneWorking) {
    // Taken first, so that the shared instance surely exists and the alloc below is the second
    // one.
    SimpleAudioEngine* shared = SimpleAudioEngine::sharedEngine();
    std::vector<std::string> reports;
    setAssertionHook([&](const std::string& method, const std::string& message) { reports.push_back(method + " " + message); });
    // The second instance is reported but still created, so the test owns it and has to release
    // it. That release must not take the shared instance down with it, which the last two checks
    // confirm.
    SimpleAudioEngine* second = SimpleAudioEngine::alloc();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "+[SimpleAudioEngine alloc] Attempted to allocate a second instance of a singleton.");
    second->release();
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), shared);
    EXPECT_LT(facade->playEffect(effect.c_str()), GS_MUTE);
}

}  // namespace
}  // namespace ge::test
