// Without a sound server the game's sound plays through OpenAL's own output
// device (here the null driver, which plays in real time), and the device
// sets the pace: the thread that feeds it sleeps until the device has played
// a buffer, so while a sound plays it wakes about once a buffer of 512
// frames, not every few milliseconds.
#include <AL/al.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/GSSoundEngine.h"
#include "platform/linux/sound/openal/DeviceAudioOutput.h"

namespace ge::test {
namespace {

// The feed's thread in this process; 0 when there is none.
pid_t feedThread() {
    DIR* tasks = ::opendir("/proc/self/task");
    pid_t found = 0;
    while (dirent* task = tasks ? ::readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == DeviceFeed::kThreadName) found = std::atoi(task->d_name);
    }
    if (tasks) ::closedir(tasks);
    return found;
}

// How often the thread has gone to sleep of itself.
long sleepsOf(pid_t thread) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string key; status >> key;) {
        long value = 0;
        if (key == "voluntary_ctxt_switches:" && status >> value) return value;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

TEST(DeviceFeedTest, TheDevicePlayingABufferWakesTheFeed) {
    constexpr int kRate = 44100;
    auto* engine = new GSSoundEngine();
    ASSERT_TRUE(engine->functioning());
    const pid_t feed = feedThread();
    ASSERT_NE(feed, 0) << "no output device fed by a thread of ours";
    std::vector<short> tone(kRate);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    ASSERT_TRUE(engine->loadBufferFromData(0, tone.data(), AL_FORMAT_MONO16, kRate * 2, kRate));

    const long before = sleepsOf(feed);
    const ALuint source = engine->playSound(0, 0, 1, 0, 1, false);
    // One second of the device's time (a minute at most on a loaded machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ALint state = AL_PLAYING;
    while (state == AL_PLAYING && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
    ASSERT_NE(state, AL_PLAYING);
    const long sleeps = sleepsOf(feed) - before;
    // At most once for each of the 86 buffers of a second, and a few more
    // for the sound's start.
    EXPECT_LE(sleeps, kRate / 512 + 10);
    EXPECT_GT(sleeps, 0);
    engine->release();
}

}  // namespace
}  // namespace ge::test
