#pragma once
// Helpers of the tests that play sound: sound files written with libsndfile,
// device sources that the tests swap in, the loopback renderer and a tone
// detector.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/AudioEnvironment.h"

namespace ge::test {

// Who the test programs (and the headless runner of the game's scripts) are
// to the sound server; their main prepares the environment with it.
const AudioIdentity& testAudioIdentity();

// Writes `seconds` of a sine of `frequency` Hz (amplitude 0.5 of full
// scale) in the given libsndfile format; every channel carries the same
// tone. Returns the path, empty when libsndfile refused.
std::string writeTone(const std::string& path, int sndfileFormat, int channels, int sampleRate, double seconds,
                      double frequency);

// Frames that libsndfile reads from a file (what a decoder delivers).
long long framesIn(const std::string& path);

// True when this machine has sound output of its own (a sound card, an OSS
// device, a system-wide sound server): the default device then opens, or
// fails, for reasons of that machine.
bool machineHasSoundOutput();

// The environment ("NAME=value"; an empty value stands for none) of a
// process on a machine without sound output that finds none, as a player's
// game does: OpenAL Soft's default drivers, no sound server named or started
// on demand, and `runtimeFolder` (which holds no server's socket) as the
// runtime folder. The server's client settings are written there.
std::vector<std::string> noSoundOutputEnvironment(const std::string& runtimeFolder);

// A device source that never has a device.
class NoAudioDevice : public AudioDeviceSource {
public:
    void* openDevice() override { return nullptr; }
};

// Puts a device source in place for one scope and restores the default.
class ScopedAudioDeviceSource {
public:
    explicit ScopedAudioDeviceSource(std::shared_ptr<AudioDeviceSource> source) { AudioDevice::setSource(source); }
    ~ScopedAudioDeviceSource() { AudioDevice::setSource(nullptr); }
};

// The magnitude of one frequency in the samples (Goertzel), normalised so
// that a full-length sine of amplitude A gives about A.
double toneLevel(const std::vector<float>& samples, int sampleRate, double frequency);

// The largest absolute sample.
float peak(const std::vector<float>& samples);

// Renders `frames` frames from the loopback device and keeps the first
// channel.
std::vector<float> renderLeft(LoopbackAudioDeviceSource& device, int frames);

// Polls `done` for up to `seconds`, running the director's scheduler (so
// that work queued for the main thread runs) between polls.
bool waitFor(const std::function<bool()>& done, double seconds);

}  // namespace ge::test
