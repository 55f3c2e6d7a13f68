// The OpenAL sound engine on the null output device: the buffer table,
// source groups and the round-robin choice of sources, reserved sources,
// master gain and mute.
#include <AL/al.h>
#include <sndfile.h>

#include <atomic>
#include <set>
#include <vector>

#include "support/AudioTestSupport.h"
#include "audio/GSAsynchBufferLoader.h"
#include "audio/GSSoundEngine.h"
#include "audio/GSSoundSource.h"
#include "base/AutoreleasePool.h"
#include "engine/platform/TempFolder.h"
#include "platform/linux/app/NotificationCenter.h"

namespace ge::test {
namespace {

// Drives a fresh engine per test through its public calls and checks the results twice over: by
// what the engine answers and, for playback, by the state OpenAL reports for the returned source.
// SetUp loads one tone as buffer 0, and playLooping and isPlaying build on that, so a test that
// unloads buffer 0 must load it again before playing. A looping sound ends only when something
// stops it, which lets a test blame the engine for any silence. State queries go to whichever
// OpenAL context is current, so tests with two engines depend on the order of creation and
// release.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new GSSoundEngine();
        ASSERT_TRUE(engine->functioning());
        // A short tone as 16-bit mono PCM in buffer 0.
        pcm.resize(4410);
        // A sawtooth from -15000 to 14700 that repeats every 100 samples. At 44100 Hz the 4410
        // samples last a tenth of a second, so a play that does not loop can end on its own while
        // a test runs.
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>((i % 100) * 300 - 15000);
        ASSERT_TRUE(load(0));
    }
    void TearDown() override {
        // The pool goes first because it can still hold autoreleased sound sources that belong to
        // the engine. The engine may be null here when a test has released it itself.
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (engine) engine->release();
    }

    bool load(int id) {
        // OpenAL takes the size in bytes, so the sample count is doubled: 4410 samples make 8820
        // bytes.
        return engine->loadBufferFromData(id, pcm.data(), AL_FORMAT_MONO16, static_cast<ALsizei>(pcm.size() * 2), 44100);
    }
    ALuint playLooping(int group = 0) { return engine->playSound(0, group, 1.0f, 0.0f, 1.0f, true); }
    static bool isPlaying(ALuint source) {
        // The state starts at 0, which is no playing state, so a query that fails and writes
        // nothing reads as not playing.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    GSSoundEngine* engine = nullptr;
    std::vector<short> pcm;
};

TEST_F(SoundEngineTest, StartsWithSixtyFourBuffersAndThirtyTwoSourcesInOneGroup) {
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_NE(engine->openALContext(), nullptr);
}

TEST_F(SoundEngineTest, BufferTableGrowsInStepsOfSixteenPastTheId) {
    struct Step {
        int id;
        int totalAfter;
    };
    // The steps run on one engine, so each total builds on the last. An id past the end raises the
    // total to the next multiple of 16 above it: 100 gives 112 and 129 gives 144. Ids 63 and 95
    // are the last slots of their tables and cause no growth.
    for (const Step& step : {Step{63, 64}, Step{64, 80}, Step{80, 96}, Step{95, 96}, Step{100, 112}, Step{129, 144}}) {
        EXPECT_TRUE(load(step.id)) << step.id;
        EXPECT_EQ(engine->bufferTotal(), step.totalAfter) << step.id;
        EXPECT_TRUE(engine->validateBufferId(step.id));
    }
    // From 64 straight to 100: one growth of 48.
    GSSoundEngine* fresh = new GSSoundEngine();
    ASSERT_TRUE(fresh->loadBufferFromData(100, pcm.data(), AL_FORMAT_MONO16, 200, 44100));
    EXPECT_EQ(fresh->bufferTotal(), 112);
    EXPECT_TRUE(fresh->validateBufferId(100));
    // Slot 99 exists after the growth but nothing was loaded into it; a place in the table does
    // not make an id valid.
    EXPECT_FALSE(fresh->validateBufferId(99));
    fresh->release();
}

TEST_F(SoundEngineTest, BufferRecordsTellSizeRateAndDuration) {
    // A stereo 16-bit frame takes 4 bytes, so 44100 * 4 bytes at 44100 Hz last one second.
    std::vector<unsigned char> second(44100 * 4, 0x80);
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), AL_FORMAT_STEREO16, 44100 * 4, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(1), 44100 * 4);
    EXPECT_EQ(engine->bufferFrequencyInHertz(1), 44100);
    // Loading into an id already in use replaces its record. Here 22050 one-byte frames at 22050
    // Hz again last one second, so it is the size that shows the change.
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), AL_FORMAT_MONO8, 22050, 22050));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(1), 22050);

    // No data marks the record failed; bad ids answer -1.
    EXPECT_FALSE(engine->loadBufferFromData(2, nullptr, AL_FORMAT_MONO16, 100, 44100));
    EXPECT_FALSE(engine->loadBufferFromData(-1, pcm.data(), AL_FORMAT_MONO16, 100, 44100));
    EXPECT_FALSE(engine->validateBufferId(2));
    // Four ways to have no data: a failed load, a slot never loaded, an id below the table and the
    // first id past its 64 slots.
    for (int id : {2, 3, -1, 64}) {
        EXPECT_EQ(engine->bufferSizeInBytes(id), -1) << id;
        EXPECT_EQ(engine->bufferFrequencyInHertz(id), -1) << id;
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(id), -1.0f) << id;
    }
    // Data OpenAL refuses (an odd size of 16-bit samples) fails the load.
    EXPECT_FALSE(engine->loadBufferFromData(3, pcm.data(), AL_FORMAT_MONO16, 101, 44100));
    EXPECT_NE(engine->lastErrorCode(), AL_NO_ERROR);
    EXPECT_FALSE(engine->validateBufferId(3));
}

TEST_F(SoundEngineTest, UnloadingStopsTheSourcesThatPlayTheBuffer) {
    ALuint source = playLooping();
    ASSERT_TRUE(isPlaying(source));
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(isPlaying(source));
    EXPECT_FALSE(engine->validateBufferId(0));
    // Playing an unloaded buffer answers GS_MUTE, not GS_NO_SOURCE, which stands for a group with
    // no source to give.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
    // Unloading past the end is refused; unlike a load, it does not grow the table.
    EXPECT_FALSE(engine->unloadBuffer(64));
    EXPECT_FALSE(engine->unloadBuffer(-1));
    // The record is empty again and takes a new load.
    EXPECT_TRUE(load(0));
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), GS_MUTE);
}

TEST_F(SoundEngineTest, ThirtyThreePlaysRotateThroughTheThirtyTwoSources) {
    std::vector<ALuint> ids;
    // Even plays loop and odd ones do not. Play 32 loops, so its source is sure to be playing when
    // checked below, and it takes over the source of play 0, which was looping too.
    for (int i = 0; i < 34; ++i) ids.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, i % 2 == 0));
    std::set<ALuint> distinct(ids.begin(), ids.begin() + 32);
    EXPECT_EQ(distinct.size(), 32u);
    // The two sentinels would count as distinct values in the set, so they are ruled out
    // separately.
    EXPECT_EQ(distinct.count(GS_MUTE) + distinct.count(GS_NO_SOURCE), 0u);
    // Source names come in table order, and the 33rd play cuts off the first.
    for (int i = 1; i < 32; ++i) EXPECT_LT(ids[i - 1], ids[i]);
    EXPECT_EQ(ids[32], ids[0]);
    EXPECT_EQ(ids[33], ids[1]);
    EXPECT_TRUE(isPlaying(ids[32]));
}

TEST_F(SoundEngineTest, AFullNonInterruptibleGroupAnswersNoSourceAndCutsNothingOff) {
    engine->setSourceGroupNonInterruptible(0, true);
    std::vector<ALuint> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(playLooping());
    EXPECT_EQ(playLooping(), GS_NO_SOURCE);
    for (ALuint id : ids) EXPECT_TRUE(isPlaying(id));
    // A source that stops is free again.
    engine->stopSound(ids[5]);
    // The other 31 sources still loop, so the search has to find the single free one wherever the
    // rotation stands.
    EXPECT_EQ(playLooping(), ids[5]);
}

TEST_F(SoundEngineTest, AReservedSourceIsSkippedUntilReleased) {
    GSSoundSource* reserved = engine->soundSourceForSound(0, 0);
    ASSERT_NE(reserved, nullptr);
    // The source comes back autoreleased. Without this retain, clearing the pool would drop the
    // last reference and end the reservation.
    reserved->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(reserved->soundId(), 0);
    EXPECT_FLOAT_EQ(reserved->gain(), 1.0f);
    EXPECT_FALSE(reserved->looping());

    std::set<ALuint> used;
    // 62 plays are two turns through the 31 sources left, so a reserved source that was not
    // skipped would turn up in the set.
    for (int i = 0; i < 62; ++i) used.insert(playLooping());
    EXPECT_EQ(used.size(), 31u);
    EXPECT_EQ(used.count(reserved->sourceId()), 0u);

    // The id is read before the release, since the object may be gone afterwards.
    ALuint reservedId = reserved->sourceId();
    reserved->release();
    bool taken = false;
    // One full turn of 32 plays must reach the freed source. The short circuit stops further plays
    // once it has been found.
    for (int i = 0; i < 32; ++i) taken = taken || playLooping() == reservedId;
    EXPECT_TRUE(taken);

    // A reservation needs a loaded buffer.
    EXPECT_EQ(engine->soundSourceForSound(7, 0), nullptr);
}

TEST_F(SoundEngineTest, SourceGroupsShareOutSourcesInTableOrder) {
    // The temporary vector lives until the end of this statement, so the pointer is good only
    // during the call.
    engine->defineSourceGroups(std::vector<int>{4, 28}.data(), 2);
    EXPECT_EQ(engine->sourceGroupTotal(), 2u);
    std::set<ALuint> first, second;
    for (int i = 0; i < 8; ++i) first.insert(playLooping(0));
    for (int i = 0; i < 28; ++i) second.insert(playLooping(1));
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(second.size(), 28u);
    // The highest source name of group 0 lies below the lowest of group 1: the first 4 sources go
    // to one, the next 28 to the other.
    EXPECT_LT(*first.rbegin(), *second.begin());
    EXPECT_EQ(playLooping(2), GS_NO_SOURCE);

    // Numbers count; anything else makes an empty group.
    engine->defineSourceGroups(ValueVector{Value(2), Value("three"), Value(3.0)});
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    // The string still takes up index 1 as a group with no sources, so the 3.0 lands at index 2
    // and gets three.
    EXPECT_EQ(playLooping(1), GS_NO_SOURCE);
    std::set<ALuint> third;
    for (int i = 0; i < 6; ++i) third.insert(playLooping(2));
    EXPECT_EQ(third.size(), 3u);
}

TEST_F(SoundEngineTest, ADisabledGroupRefusesPlaysAndStops) {
    ALuint id = playLooping();
    engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(isPlaying(id));
    EXPECT_EQ(playLooping(), GS_MUTE);
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_TRUE(isPlaying(playLooping()));
    // Groups that do not exist are ignored.
    engine->setSourceGroupEnabled(5, false);
    engine->setSourceGroupNonInterruptible(-1, true);
    EXPECT_FALSE(engine->sourceGroupEnabled(5));
}

TEST_F(SoundEngineTest, MuteAndMasterGainRestore) {
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    // A listener gain is never negative, so a query that wrote nothing could not pass for the
    // muted 0.
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);

    engine->setMute(true);
    // A gain set while muted is kept but not heard: the listener stays at 0 until unmuting, which
    // then brings 0.2 and not the 0.5 from before.
    engine->setMasterGain(0.2f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    engine->setMute(true);  // unchanged: nothing happens
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.2f);
}

TEST_F(SoundEngineTest, DisablingStopsEverythingAndMutesLaterPlays) {
    ALuint id = playLooping();
    engine->setEnabled(false);
    EXPECT_FALSE(isPlaying(id));
    EXPECT_EQ(playLooping(), GS_MUTE);
    engine->setEnabled(true);
    EXPECT_TRUE(isPlaying(playLooping()));
}

TEST_F(SoundEngineTest, PauseResumeAndStopTouchOnlyTheEnginesOwnSources) {
    ALuint id = playLooping();
    engine->pauseSound(id);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    engine->resumeSound(id);
    EXPECT_TRUE(isPlaying(id));

    // A source of someone else (the music, say) and the sentinels are left alone.
    ALuint foreign = 0;
    alGenSources(1, &foreign);
    alSourcei(foreign, AL_BUFFER, 0);
    alSourcei(foreign, AL_LOOPING, AL_TRUE);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), 2000, 44100);
    alSourcei(foreign, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(foreign);
    ASSERT_TRUE(isPlaying(foreign));
    // The foreign source is a real name in the same context, so OpenAL would obey a stop for it;
    // only the engine's check against its own sources keeps it playing.
    for (ALuint unknown : {foreign, GS_MUTE, GS_NO_SOURCE, 0u}) {
        engine->stopSound(unknown);
        engine->pauseSound(unknown);
    }
    EXPECT_TRUE(isPlaying(foreign));
    EXPECT_TRUE(isPlaying(id));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alSourceStop(foreign);
    // The buffer is detached and the source deleted first, because OpenAL refuses to delete a
    // buffer that a source still uses.
    alSourcei(foreign, AL_BUFFER, 0);
    alDeleteSources(1, &foreign);
    alDeleteBuffers(1, &buffer);
}

// Each engine closes the device it opened, whichever context is current
// when it goes.
TEST_F(SoundEngineTest, TeardownClosesTheEnginesOwnDevice) {
    GSSoundEngine* second = new GSSoundEngine();
    ASSERT_TRUE(second->functioning());
    ASSERT_TRUE(second->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 2000, 44100));
    engine->release();
    // Cleared so that TearDown does not release the engine a second time.
    engine = nullptr;
    // Releasing the first engine must leave the second one's context current, or the play below
    // would have none to work in.
    EXPECT_EQ(AudioDevice::currentContext(), second->openALContext());
    EXPECT_TRUE(AudioDevice::hasOpenDevice());
    ALuint id = second->playSound(0, 0, 1, 0, 1, true);
    EXPECT_LT(id, GS_MUTE);
    EXPECT_TRUE(isPlaying(id));

    // Also with no context current, as an interruption leaves it.
    AudioDevice::makeContextCurrent(nullptr);
    second->release();
    EXPECT_FALSE(AudioDevice::hasOpenDevice());
    EXPECT_EQ(AudioDevice::currentContext(), nullptr);
}

TEST_F(SoundEngineTest, AsynchronousLoadsReportProgressAndCompletion) {
    TempFolder folder;
    std::string a = writeTone(folder / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.1, 440.0);
    std::string b = writeTone(folder / "b.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 0.1, 440.0);
    std::atomic<int> completions{0};
    // The observer is added before the loads start so that a quick completion cannot be missed.
    // The counter is atomic, so it can be raised and polled from different threads.
    NotificationCenter::getInstance()->addObserver(this, kCDN_AsynchLoadComplete, [&] { ++completions; });
    // Id 70 lies past the initial 64 slots, so the table has to grow for this load too. The
    // missing file sits in the same batch to show that one failure neither holds up the others nor
    // the completion.
    engine->loadBuffersAsynchronously({GSBufferLoadRequest(5, a), GSBufferLoadRequest(70, b),
                                       GSBufferLoadRequest(6, folder / "missing.wav")});
    EXPECT_TRUE(waitFor([&] { return completions.load() == 1; }, 10.0));
    // The callback refers to a local counter, so it has to be removed before the test returns.
    NotificationCenter::getInstance()->removeObserver(this);
    // Progress reaches 1 although one of the three requests failed, so failed files count as
    // handled.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(5));
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_FALSE(engine->validateBufferId(6));
    EXPECT_EQ(engine->bufferFrequencyInHertz(70), 22050);
}

}  // namespace
}  // namespace ge::test
