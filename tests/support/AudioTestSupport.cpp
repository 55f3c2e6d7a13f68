/*
 * Makes sound files, measures rendered samples and prepares the surroundings that sound tests run
 * in. A test can write a sine with writeTone, count with framesIn what libsndfile reads back, and
 * pass samples from renderLeft to toneLevel or peak to check what was mixed. The measuring
 * functions keep no state. What is shared is the process environment, changed before main starts,
 * and the director's scheduler, which waitFor drives from the calling thread.
 */
#include "support/AudioTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "director/Director.h"
#include "base/Scheduler.h"

namespace ge::test {

namespace {
// No test needs a sound card: OpenAL's null driver, unless the environment
// chose a driver already. Set before main, so before OpenAL reads it.
[[maybe_unused]] const bool s_nullDriver = ::setenv("ALSOFT_DRIVERS", "null", 0) == 0;
}  // namespace

const AudioIdentity& testAudioIdentity() {
    static const AudioIdentity identity{"Quorvel Varn", "quorvel-varn", "quorvel-varn"};
    return identity;
}

std::string writeTone(const std::string& path, int sndfileFormat, int channels, int sampleRate, double seconds,
                      double frequency) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        ADD_FAILURE() << "libsndfile cannot write " << path << ": " << sf_strerror(nullptr);
        return "";
    }
    const long frames = std::lround(seconds * sampleRate);
    // A frame holds one value for each channel: 0.1 s of stereo at 44100 Hz is 4410 frames and
    // 8820 doubles, and the write below counts frames.
    std::vector<double> samples(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        double value = 0.5 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = value;
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return path;
}

long long framesIn(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1;
    std::vector<short> scratch(4096 * static_cast<size_t>(info.channels));
    long long total = 0;
    sf_count_t got;
    while ((got = sf_readf_short(file, scratch.data(), 4096)) > 0) total += got;
    sf_close(file);
    return total;
}

double toneLevel(const std::vector<float>& samples, int sampleRate, double frequency) {
    if (samples.empty()) return 0.0;
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float x : samples) {
        double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at the wanted frequency. A sine of amplitude A over N samples has a
    // magnitude near A * N / 2, hence the factor 2 / N: 4410 samples at 0.5 give about 1102.5,
    // which scales back to 0.5. Rounding can leave a tiny negative power, which max keeps from the
    // square root.
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float x : samples) p = std::max(p, std::fabs(x));
    return p;
}

std::vector<float> renderLeft(LoopbackAudioDeviceSource& device, int frames) {
    std::vector<float> mixed(static_cast<size_t>(frames) * device.channels());
    EXPECT_TRUE(device.render(mixed.data(), frames));
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = mixed[static_cast<size_t>(i) * device.channels()];
    return left;
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Checked after done, so done runs at least once even when seconds is 0.
        if (std::chrono::steady_clock::now() > deadline) return false;
        Director::getInstance()->getScheduler()->update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool machineHasSoundOutput() {
    for (const char* output : {"/dev/snd", "/dev/dsp", "/run/pulse/native"}) {
        if (std::filesystem::exists(output)) return true;
    }
    return false;
}

std::vector<std::string> noSoundOutputEnvironment(const std::string& runtimeFolder) {
    const std::string clientConfig = runtimeFolder + "/pulse-client.conf";
    std::ofstream(clientConfig) << "autospawn = no\n";
    // A child would inherit the null driver set at the top, so ALSOFT_DRIVERS has to be named here
    // to be replaced.
    return {"ALSOFT_DRIVERS=", "PULSE_SERVER=", "PULSE_CLIENTCONFIG=" + clientConfig, "XDG_RUNTIME_DIR=" + runtimeFolder};
}

}  // namespace ge::test
