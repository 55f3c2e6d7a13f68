// The audio manager on the null output device: modes and the session
// category, music on channel 0, long-audio sources, mute and enable,
// interruptions and the buffer manager's ids.
#include <sndfile.h>

#include <thread>

#include "support/AudioTestSupport.h"
#include "audio/GSAudioManager.h"
#include "audio/GSBufferManager.h"
#include "audio/GSSoundEngine.h"
#include "engine/platform/TempFolder.h"
#include "platform/linux/app/AssertionHandler.h"
#include "platform/linux/app/NotificationCenter.h"
#include "platform/linux/app/RunLoop.h"

namespace ge::test {
namespace {

// The manager, the mode it is made with, the notification observers and the assertion hook all
// outlive a single test. The tests rely on finding them in their initial state, and TearDown() is
// what puts them back.
class AudioManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        GSAudioManager::end();
        // The configured mode is used when the next manager is made. Without this, a test that
        // chose kAMM_FxOnly would leave the following ones without music.
        GSAudioManager::configure(kAMM_FxPlusMusicIfNoOtherAudio);
        // Observers and the hook hold references to local variables of the test that has just
        // ended, so neither may stay registered.
        NotificationCenter::getInstance()->removeObserver(this);
        setAssertionHook(nullptr);
    }

    // Writes a mono 16-bit tone into the test's folder and returns its path. The default of two
    // seconds leaves ample time for tests that wait until playback is 0.1 or 0.15 seconds in.
    std::string tone(const std::string& name, double seconds = 2.0) {
        return writeTone(folder / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, seconds, 440.0);
    }
    // The position in the track, in seconds. It needs a track that has been loaded, as the player
    // is used without a null check.
    static double musicTime(GSAudioManager* manager) {
        return manager->backgroundMusic()->audioSourcePlayer()->currentTime();
    }

    TempFolder folder;
};

TEST_F(AudioManagerTest, IsMadeOnceAnnouncedAndWarnsOfASecondInstance) {
    int announced = 0;
    NotificationCenter::getInstance()->addObserver(this, kCDN_AudioManagerInitialised, [&] { ++announced; });
    // Asking for the state does not make the manager, unlike sharedManager(), so it can be used to
    // see whether one exists.
    EXPECT_EQ(GSAudioManager::sharedManagerState(), GSAudioManager::kAMStateUninitialised);
    GSAudioManager* manager = GSAudioManager::sharedManager();
    EXPECT_EQ(GSAudioManager::sharedManager(), manager);
    // sharedManager() has run twice by now, but only the call that made the manager announces it.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(GSAudioManager::sharedManagerState(), GSAudioManager::kAMStateInitialised);
    EXPECT_EQ(manager->mode(), kAMM_FxPlusMusicIfNoOtherAudio);
    EXPECT_TRUE(manager->soundEngine()->functioning());
    EXPECT_FALSE(manager->isDeviceMuted());

    std::vector<std::string> reports;
    // Collects the reports so that their number and text can be checked.
    setAssertionHook([&](const std::string&, const std::string& message) { reports.push_back(message); });
    GSAudioManager* second = GSAudioManager::alloc(kAMM_FxOnly);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Attempted to allocate a second instance of a singleton.");
    // The second manager goes away while the first is in use. Its cleanup must not close the audio
    // session or the sound engine that the first still works with.
    second->release();
    // The shared manager keeps the session and still plays once the second is gone.
    EXPECT_EQ(AudioSession::getInstance()->delegate(), manager);
    std::vector<short> pcm(2000, 1000);
    // The size is given in bytes: 2000 samples of two bytes each are 4000.
    ASSERT_TRUE(manager->soundEngine()->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 4000, 22050));
    // A result below GS_MUTE means the sound was given a source and plays.
    EXPECT_LT(manager->soundEngine()->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
}

TEST_F(AudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    struct ModeCase {
        int mode;
        const char* category;
        bool music;
    };
    GSAudioManager* manager = GSAudioManager::sharedManager();
    // All modes are set on one manager in turn, so each has to replace what the one before it
    // left, such as the music that kAMM_FxOnly turned off. 42 is no known mode and is treated like
    // the default: solo ambient, with music.
    for (const ModeCase& c : {ModeCase{kAMM_FxOnly, AudioSession::CATEGORY_AMBIENT, false},
                              ModeCase{kAMM_FxPlusMusic, AudioSession::CATEGORY_SOLO_AMBIENT, true},
                              ModeCase{kAMM_FxPlusMusicIfNoOtherAudio, AudioSession::CATEGORY_SOLO_AMBIENT, true},
                              ModeCase{kAMM_MediaPlayback, AudioSession::CATEGORY_PLAYBACK, true},
                              ModeCase{kAMM_PlayAndRecord, AudioSession::CATEGORY_PLAY_AND_RECORD, true},
                              ModeCase{42, AudioSession::CATEGORY_SOLO_AMBIENT, true}}) {
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSessionCategory(), c.category) << c.mode;
        EXPECT_EQ(AudioSession::getInstance()->category(), c.category) << c.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << c.mode;
    }
}

TEST_F(AudioManagerTest, EffectsOnlyModeLoadsMusicWithoutPlayingIt) {
    // The mode has to be configured before the first call of sharedManager(), because that call
    // makes the manager with it.
    GSAudioManager::configure(kAMM_FxOnly);
    GSAudioManager* manager = GSAudioManager::sharedManager();
    manager->playBackgroundMusic(tone("music.wav"), true);
    // The track is loaded and has a player, so the mode holds back only the playing.
    EXPECT_EQ(manager->backgroundMusic()->state(), GSLongAudioSource::kLAS_Loaded);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    // Resuming must respect the mode as well, and not start a track that was never allowed to
    // play.
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, PlayingTheLoadedTrackAgainStartsItOverAndAnotherReplacesIt) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    std::string first = tone("first.wav");
    manager->playBackgroundMusic(first, true);
    // Looping is passed on as -1, repeat without end, and a single play as 0, as the second call
    // shows.
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
    AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    // Lets the track get past 0.15 seconds first. A position below 0.1 after the second call can
    // then only mean that it went back to the start.
    ASSERT_TRUE(waitFor([&] { return musicTime(manager) > 0.15; }, 5.0));
    manager->playBackgroundMusic(first, false);
    // The same path keeps its player: the file is not opened again, only rewound and given the new
    // loop setting.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player);
    EXPECT_LT(musicTime(manager), 0.1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(player->numberOfLoops(), 0);

    manager->playBackgroundMusic(tone("second.wav"), true);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), folder / "second.wav");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MutingSilencesTheMusicAndKeepsItFromStarting) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    GSLongAudioSource* music = manager->backgroundMusic();
    music->setVolume(0.3f);  // before any track: applied when one loads
    manager->playBackgroundMusic(tone("music.wav"), true);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.3f);

    // Muting reaches the effects engine, the sources of the channels and the music's player, each
    // of which is checked below.
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(kASC_Right)->mute());
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    // Stopping first means that the next call would have to start the music itself, which it must
    // not do while muted. The track is still loaded, and its player's volume is 0 from the
    // beginning.
    manager->stopBackgroundMusic();
    manager->playBackgroundMusic(tone("other.wav"), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);

    manager->setMute(false);
    // The source keeps its own volume of 0.3 while only the player is set to 0, so unmuting can
    // restore it, even for a track that was loaded during the mute.
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.3f);
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
}

TEST_F(AudioManagerTest, ADisabledLongSourceWaitsPausedAtTheStart) {
    GSLongAudioSource* source = new GSLongAudioSource();
    GSAudioManager::sharedManager();  // for the output device
    source->load(tone("long.wav"));
    source->play();
    ASSERT_TRUE(waitFor([&] { return source->audioSourcePlayer()->currentTime() > 0.1; }, 5.0));
    // Disabling pauses the source and also rewinds it, so a later play() begins at 0 and not where
    // it was interrupted.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->audioSourcePlayer()->currentTime(), 0.0);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    // Enabling only permits playing again. The source does not go on by itself and needs a play()
    // of its own.
    source->setEnabled(true);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_TRUE(source->isPlaying());
    source->release();
}

TEST_F(AudioManagerTest, ALongSourceTellsItsDelegateOfChangesAndTheEnd) {
    // Counts the calls and notes the thread the last one came on. It is declared before the source
    // and outlives it, so the source never calls a delegate that is gone.
    struct Probe : GSLongAudioSourceDelegate {
        int changes = 0;
        int finished = 0;
        std::thread::id finishedOn;
        void cdAudioSourceFileDidChange(GSLongAudioSource*) override { ++changes; }
        void cdAudioSourceDidFinishPlaying(GSLongAudioSource*) override {
            ++finished;
            finishedOn = std::this_thread::get_id();
        }
    } probe;
    GSAudioManager::sharedManager();
    GSLongAudioSource* source = new GSLongAudioSource();
    source->setDelegate(&probe);
    std::string shortTone = tone("short.wav", 0.1);
    source->load(shortTone);
    source->load(shortTone);
    // Loading the path that is already loaded is not a change, so two calls give one notice.
    EXPECT_EQ(probe.changes, 1);
    source->play();
    EXPECT_TRUE(waitFor([&] { return probe.finished == 1; }, 5.0));
    // The end is reported on the thread that is waiting here, so the delegate can change plain
    // members such as `finished` without a lock.
    EXPECT_EQ(probe.finishedOn, std::this_thread::get_id());
    EXPECT_FALSE(source->isPlaying());
    // A file that cannot be opened leaves the source loaded and silent.
    source->load(folder / "missing.ogg");
    // The failed load does not count as a change of file, and the count stays at 1. The state
    // still reads as loaded, so it cannot be used to tell whether there is anything to play;
    // play() simply has no effect.
    EXPECT_EQ(probe.changes, 1);
    EXPECT_EQ(source->state(), GSLongAudioSource::kLAS_Loaded);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    source->release();
}

TEST_F(AudioManagerTest, TheCompletionListenerHearsTheMusicEnd) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    int finished = 0;
    manager->setBackgroundMusicCompletionListener([&] { ++finished; });
    // The track must not loop, as a looping one does not come to an end. A tenth of a second keeps
    // the wait short.
    manager->playBackgroundMusic(tone("short.wav", 0.1), false);
    EXPECT_TRUE(waitFor([&] { return finished == 1; }, 5.0));
}

TEST_F(AudioManagerTest, AFailedPlayForWantOfAContextBringsTheContextBack) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    GSSoundEngine* engine = manager->soundEngine();
    std::vector<short> pcm(2000, 1000);
    ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 4000, 22050));
    int badContext = 0;
    NotificationCenter::getInstance()->addObserver(this, kCDN_BadAlContext, [&] { ++badContext; });

    // An interruption takes the current audio context away, and without one no sound can be given
    // a source.
    AudioSession::getInstance()->beginInterruption();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(manager->audioSessionActive());
    EXPECT_EQ(AudioDevice::currentContext(), nullptr);
    // This sound is lost, but the failure is announced with kCDN_BadAlContext. By the time the
    // call returns, the context is current again and the interruption counts as over, although
    // endInterruption() was not called.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), GS_NO_SOURCE);
    EXPECT_EQ(badContext, 1);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(AudioDevice::currentContext(), engine->openALContext());
    // The failed sound is not repeated, so the caller has to play it again, and that now works.
    EXPECT_LT(engine->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
}

TEST_F(AudioManagerTest, MusicComesBackWhenAnInterruptionEnds) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    manager->playBackgroundMusic(tone("music.wav"), true);
    AudioSession::getInstance()->beginInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The order matters at the end of an interruption: the music can go on only after the session
    // is active and the context current again, so all three are checked.
    AudioSession::getInstance()->endInterruption();
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_EQ(AudioDevice::currentContext(), manager->soundEngine()->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Not while music may not play.
    manager->setMode(kAMM_FxOnly);
    // In this mode willPlayBackgroundMusic() is false, so the same pair of calls that restarted
    // the music above now leaves it silent.
    AudioSession::getInstance()->beginInterruption();
    AudioSession::getInstance()->endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, StopPlayResignBehaviourStopsAndRestartsTheMusic) {
    GSAudioManager* manager = GSAudioManager::sharedManager();
    manager->playBackgroundMusic(tone("music.wav"), true);
    NotificationCenter* center = NotificationCenter::getInstance();
    // Sent before setResignBehavior(), to show that the manager leaves the music alone until it
    // has been told how to behave.
    center->postNotification("UIApplicationWillResignActiveNotification");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());  // nothing observed yet

    manager->setResignBehavior(kAMRBStopPlay, true);
    // The music has to be past 0.1 seconds so that the position remembered on resigning can be
    // told from the start of the track.
    ASSERT_TRUE(waitFor([&] { return musicTime(manager) > 0.1; }, 5.0));
    center->postNotification("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The source is marked as paused by the system and notes where it was. That mark tells a stop
    // made on resigning from one the game asked for, and it is cleared once the music plays again.
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_GT(manager->backgroundMusic()->systemPauseLocation(), 0.1);
    // While the game is inactive the session is set to ambient. Becoming active brings back the
    // category of the current mode.
    EXPECT_EQ(AudioSession::getInstance()->category(), AudioSession::CATEGORY_AMBIENT);

    center->postNotification("UIApplicationDidBecomeActiveNotification");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(AudioSession::getInstance()->category(), AudioSession::CATEGORY_SOLO_AMBIENT);

    // Ending the program stops the music too, this time without a return to wait for.
    center->postNotification("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// Meanwhile the main thread turns its run loop (where the audio session
// hears the system's news) and asks the session, as the game's main thread
// may while its window opens: the session's state is shared safely (`make
// tsan` checks it).
TEST_F(AudioManagerTest, CanBeMadeOnAThreadOfItsOwn) {
    // Returns while the manager is still being made on the other thread, so the test has to wait
    // for it.
    GSAudioManager::initAsynchronously(kAMM_MediaPlayback);
    EXPECT_TRUE(waitFor(
        [] {
            RunLoop::main()->runOnce(0);
            AudioSession* session = AudioSession::getInstance();
            session->isOtherAudioPlaying();
            session->currentRoute();
            // The loop asks for the state and not for sharedManager(), since that call makes a
            // manager when there is none and could get in ahead of the other thread.
            return !session->category().empty() &&
                   GSAudioManager::sharedManagerState() == GSAudioManager::kAMStateInitialised;
        },
        10.0));
    EXPECT_EQ(AudioSession::getInstance()->category(), AudioSession::CATEGORY_PLAYBACK);
    EXPECT_EQ(GSAudioManager::sharedManager()->mode(), kAMM_MediaPlayback);
    // Only once.
    GSAudioManager::initAsynchronously(kAMM_FxOnly);
    // A second call does not make another manager or change the mode of the one there is.
    EXPECT_EQ(GSAudioManager::sharedManager()->mode(), kAMM_MediaPlayback);
}

TEST_F(AudioManagerTest, BufferIdsGrowOneByOneAndFreedIdsComeBackLastFirst) {
    GSSoundEngine* engine = GSAudioManager::sharedManager()->soundEngine();
    // A buffer manager of the test's own, so its ids start at 0 whatever the shared one has handed
    // out. Both work on the same engine, which is why the engine can be asked about the ids.
    GSBufferManager* buffers = new GSBufferManager(engine);
    std::string a = tone("a.wav", 0.05), b = tone("b.wav", 0.05), c = tone("c.wav", 0.05), d = tone("d.wav", 0.05);
    // With false the call only looks the file up: nothing is loaded, and -1 means it has no
    // buffer.
    EXPECT_EQ(buffers->bufferForFile(a, false), -1);
    EXPECT_EQ(buffers->bufferForFile(a, true), 0);
    EXPECT_EQ(buffers->bufferForFile(b, true), 1);
    EXPECT_EQ(buffers->bufferForFile(c, true), 2);
    // A file that is already loaded gives its old id again and uses up no new one.
    EXPECT_EQ(buffers->bufferForFile(a, true), 0);
    // Releasing unloads the buffer in the engine and frees id 1. The next new file, `d`, takes
    // that id and not 3, so the engine's buffers are used again before more are asked for.
    buffers->releaseBufferForFile(b);
    EXPECT_FALSE(engine->validateBufferId(1));
    EXPECT_EQ(buffers->bufferForFile(b, false), -1);
    EXPECT_EQ(buffers->bufferForFile(d, true), 1);

    // A failed load gives its id back: the next file takes it.
    EXPECT_EQ(buffers->bufferForFile(folder / "missing.wav", true), -1);
    // The missing file was given id 3, which moved the next id on to 4. The load failed and 3
    // became free, but the counter does not go back. The next file takes 3 from the freed ids, and
    // the counter still reads 4.
    EXPECT_EQ(buffers->nextBufferId(), 4);
    EXPECT_EQ(buffers->bufferForFile(b, true), 3);
    EXPECT_EQ(buffers->nextBufferId(), 4);
    buffers->release();
}

}  // namespace
}  // namespace ge::test
