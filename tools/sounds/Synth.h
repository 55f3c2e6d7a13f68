#pragma once
// A small deterministic synthesiser for the game's sounds and music: tones
// with pitch glides and envelopes, noise, filters and mixing into buffers of
// float samples at 44.1 kHz. Every random draw comes from a seeded generator
// of its own, so a recipe gives the same samples on every run.
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

using Samples = std::vector<float>;

// xorshift32: the only source of randomness.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 0x9e3779b9u) {}
    float next();             // uniform in [-1, 1)
    float uniform();          // uniform in [0, 1)

private:
    uint32_t _state;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Tone {
    Wave wave = Wave::Sine;
    double from = 440;        // frequency at the start, Hz
    double to = 440;          // frequency at the end (exponential glide)
    double glide = 0;         // seconds the glide takes; 0 = the whole tone
    double seconds = 0.2;
    double attack = 0.005;    // linear rise
    double decay = 1e9;       // time constant of the exponential fall after the attack
    double release = 0.01;    // linear fade at the very end
    double gain = 0.5;
    double vibratoHz = 0;
    double vibratoCents = 0;
    double duty = 0.5;        // square waves
    uint32_t seed = 1;        // noise waves
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midi);

Samples silence(double seconds);
Samples tone(const Tone& t);
// Plucked string (Karplus-Strong), for soft chords and arpeggios.
Samples pluck(double hz, double seconds, double gain, uint32_t seed);
// A kick, a snare and a closed hi-hat.
Samples kick(double gain);
Samples snare(double gain, uint32_t seed);
Samples hat(double gain, uint32_t seed);

// Adds src into dst starting at `at` seconds, growing dst when needed.
void mix(Samples& dst, const Samples& src, double at, double gain = 1.0);
// Stereo buffers are interleaved left/right; pan -1 (left) to 1 (right).
void mixStereo(Samples& dst, const Samples& mono, double at, double gain, double pan);

// One-pole filters; the swept low-pass moves its cutoff from `from` to `to`
// exponentially over the buffer.
void lowpass(Samples& s, double cutoffHz);
void highpass(Samples& s, double cutoffHz);
void sweptLowpass(Samples& s, double fromHz, double toHz);
// A short feedback echo, for a little room.
void echo(Samples& s, double delaySeconds, double feedback, int channels = 1);

// Scales the buffer so its largest magnitude is `peak`.
void normalize(Samples& s, double peak);
void fadeIn(Samples& s, double seconds, int channels = 1);
void fadeOut(Samples& s, double seconds, int channels = 1);
// Makes a seamless loop of `seconds`: the part past that length is
// cross-faded into the beginning and cut off.
void loopCrossfade(Samples& s, double seconds, int channels = 1);

}  // namespace synth
