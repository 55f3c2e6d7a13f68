// The system output learns which of its sources still play: from OpenAL's
// events where it has them, with no thread of its own asking, else from a
// thread that asks every tenth of a second. Either way the output keeps
// mixing while a sound plays and for half a second after, and sleeps once
// the last sound played to its end or was stopped by the game. The output
// here is rendered by the test, as fast as it asks.
#include <AL/al.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/sound/SystemAudioOutput.h"
#include "platform/linux/sound/openal/AudioDevice.h"

namespace ge::test {
namespace {

constexpr int kOutputRate = SystemAudioOutput::kSampleRate;
// Ten milliseconds of the output a render.
constexpr int kRenderFrames = kOutputRate / 100;

// An output that plays nowhere: the test renders its mix.
class RenderedOutput : public SystemAudioOutput {
public:
    static std::unique_ptr<RenderedOutput> open() {
        std::unique_ptr<RenderedOutput> output(new RenderedOutput());
        if (!output->openLoopback()) return nullptr;
        output->enlist();
        return output;
    }

    // One render; whether the output stays awake.
    bool render() {
        std::vector<short> out(static_cast<size_t>(kRenderFrames) * kChannels);
        return mix(out.data(), kRenderFrames);
    }

private:
    RenderedOutput() = default;
    void wake() override {}
    void backgroundChanged(bool) override {}
    void end() override {}
};

bool threadNamed(const char* wanted) {
    DIR* tasks = ::opendir("/proc/self/task");
    bool found = false;
    while (dirent* task = tasks ? ::readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == wanted) found = true;
    }
    if (tasks) ::closedir(tasks);
    return found;
}

class StoppedSourcesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        SystemAudioOutput::setSourceEventsUsed(GetParam());
        output = RenderedOutput::open();
        ASSERT_TRUE(output);
        context = output->createContext();
        ASSERT_NE(context, nullptr);
        scope = std::make_unique<ThreadContextScope>(context);
        // A fifth of a second of a tone.
        std::vector<short> tone(kOutputRate / 5);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 50) % 2 ? 8000 : -8000;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * sizeof(short)),
                     kOutputRate);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        ASSERT_EQ(alGetError(), AL_NO_ERROR);
    }
    void TearDown() override {
        if (source) alDeleteSources(1, &source);
        if (buffer) alDeleteBuffers(1, &buffer);
        scope.reset();
        if (context) output->destroyContext(context);
        output.reset();
        SystemAudioOutput::setSourceEventsUsed(true);
    }

    // Renders until the output sleeps, a little slower than real time (so
    // that a thread asking every tenth of a second sees the sound's end);
    // the milliseconds rendered, or -1 when it stays awake for ten seconds
    // of the clock (a bound for a loaded machine, never a measure).
    int renderUntilAsleep() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int ms = 10; std::chrono::steady_clock::now() < deadline; ms += 10) {
            if (!output->render()) return ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // Asleep half a second after the game's stop (a render later when the
    // start was not rendered yet).
    static void expectHalfASecond(int ms) {
        EXPECT_GE(ms, 500);
        EXPECT_LE(ms, 510);
    }

    std::unique_ptr<RenderedOutput> output;
    void* context = nullptr;
    std::unique_ptr<ThreadContextScope> scope;
    ALuint buffer = 0;
    ALuint source = 0;
};

TEST_P(StoppedSourcesTest, TheOutputSleepsHalfASecondAfterTheLastSoundEnds) {
    // The sound plays to its end: awake for its fifth of a second and the
    // half second after (to a render or two: OpenAL ends it as it mixes).
    AudioDevice::playSource(source);
    EXPECT_GE(renderUntilAsleep(), 680);
    // Looping, it plays on until the game stops it.
    alSourcei(source, AL_LOOPING, AL_TRUE);
    AudioDevice::playSource(source);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(output->render()) << "asleep after " << i * 10 << " ms of a looping sound";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    AudioDevice::stopSource(source);
    expectHalfASecond(renderUntilAsleep());
    // Paused, and deleted, by the game.
    AudioDevice::playSource(source);
    AudioDevice::pauseSource(source);
    expectHalfASecond(renderUntilAsleep());
    AudioDevice::playSource(source);
    AudioDevice::deleteSource(source);
    source = 0;
    expectHalfASecond(renderUntilAsleep());
    // Only where OpenAL's events are missing does a thread ask.
    EXPECT_EQ(threadNamed(SystemAudioOutput::kWatchThreadName), !GetParam());
}

// A sound started again just as it ended is still watched: the news of its
// end may come after the start, on OpenAL's thread.
TEST_P(StoppedSourcesTest, ASoundStartedAgainAsItEndsKeepsTheOutputAwake) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        AudioDevice::playSource(source);
        ALint state = AL_PLAYING;
        while (state == AL_PLAYING) {
            output->render();
            alGetSourcei(source, AL_SOURCE_STATE, &state);
        }
        alSourcei(source, AL_LOOPING, AL_TRUE);
        AudioDevice::playSource(source);
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(output->render()) << "asleep after " << i * 10 << " ms of a looping sound";
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        AudioDevice::stopSource(source);
    }
}

INSTANTIATE_TEST_SUITE_P(EventsAndPoll, StoppedSourcesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OpenALsEvents") : std::string("AThreadAsking");
                         });

}  // namespace
}  // namespace ge::test
