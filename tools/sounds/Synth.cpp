/*
 * Computes sound sample by sample: tone() and pluck() fill new buffers, the drums are tone()
 * recipes, and the filters, fades and echo rework a buffer in place. Seconds become frame counts
 * through frames(), and code for interleaved buffers multiplies those by the channel count so that
 * left and right stay in step. Mixing adds without clipping, so sums can pass 1 until normalize()
 * scales them.
 */
#include "sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest frame: 0.0005 s is 22.05 frames and gives 22. Negative times give 0, since
// a negative double must not be cast to size_t.
size_t frames(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kRate + 0.5); }

double waveAt(Wave wave, double phase, double duty) {
    // phase in [0, 1)
    switch (wave) {
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::Square: return phase < duty ? 1.0 : -1.0;
        case Wave::Saw: return 2 * phase - 1;
        case Wave::Noise: return 0;
    }
    return 0;
}

// An attack of 0 goes straight to the exponential branch, so nothing is divided by it. The kick,
// with attack 0.002 and decay 0.09, is down to 1/e, about 0.37, at 0.092 s.
double envelopeAt(const Tone& t, double time) {
    double level;
    if (time < t.attack) {
        level = time / t.attack;
    } else {
        level = std::exp(-(time - t.attack) / t.decay);
    }
    const double left = t.seconds - time;
    if (left < t.release) level *= std::max(0.0, left / t.release);
    return level;
}

}  // namespace

float Noise::next() { return uniform() * 2.0f - 1.0f; }

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1. A
// state of 0 would stay 0 for good, which is why the constructor replaces a zero seed.
float Noise::uniform() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state >> 8) / 16777216.0f;
}

double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

Samples silence(double seconds) { return Samples(frames(seconds), 0.0f); }

Samples tone(const Tone& t) {
    Samples out(frames(t.seconds));
    Noise noise(t.seed);
    const double glide = t.glide > 0 ? t.glide : t.seconds;
    const double ratio = t.to / t.from;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        // g stops at 1, so the pitch holds at `to` once the glide is over. The kick is halfway at
        // 0.06 s, at 150 * sqrt(0.3), about 82 Hz.
        const double g = std::min(1.0, time / glide);
        double hz = t.from * std::pow(ratio, g);
        if (t.vibratoHz > 0) hz *= std::pow(2.0, t.vibratoCents / 1200.0 * std::sin(2 * kPi * t.vibratoHz * time));
        const double v = t.wave == Wave::Noise ? noise.next() : waveAt(t.wave, phase, t.duty);
        out[i] = static_cast<float>(v * envelopeAt(t, time) * t.gain);
        // Adding up the phase keeps the wave continuous while the pitch changes; hz * time would
        // jump. Removing the whole part keeps it in the range waveAt() expects.
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
    return out;
}

Samples pluck(double hz, double seconds, double gain, uint32_t seed) {
    Samples out(frames(seconds));
    // One trip round the ring is one cycle: 440 Hz needs 100.2 samples, rounded to 100, so high
    // notes are tuned more coarsely.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / hz + 0.5));
    std::vector<double> ring(period);
    Noise noise(seed);
    for (double& v : ring) v = noise.next();
    size_t pos = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t next = (pos + 1) % period;
        const double v = ring[pos];
        // Averaging neighbours dulls the noise a little on each trip and 0.996 drains it, so the
        // high partials die first.
        ring[pos] = 0.996 * 0.5 * (ring[pos] + ring[next]);
        pos = next;
        out[i] = static_cast<float>(v * gain);
    }
    fadeOut(out, std::min(0.02, seconds / 4));
    return out;
}

Samples kick(double gain) {
    Tone t;
    t.wave = Wave::Sine;
    t.from = 150;
    t.to = 45;
    t.glide = 0.12;
    t.seconds = 0.3;
    t.attack = 0.002;
    t.decay = 0.09;
    t.gain = gain;
    return tone(t);
}

Samples snare(double gain, uint32_t seed) {
    Tone body;
    body.wave = Wave::Triangle;
    body.from = 220;
    body.to = 160;
    body.seconds = 0.18;
    body.attack = 0.001;
    body.decay = 0.05;
    body.gain = gain * 0.6;
    Samples out = tone(body);
    Tone rattle;
    rattle.wave = Wave::Noise;
    rattle.seconds = 0.2;
    rattle.attack = 0.001;
    rattle.decay = 0.06;
    rattle.gain = gain;
    rattle.seed = seed;
    Samples noise = tone(rattle);
    highpass(noise, 1200);
    // The rattle outlasts the body, so mix() grows the buffer from 0.18 to 0.2 s. Only the rattle
    // was filtered, which keeps the body's low pitch.
    mix(out, noise, 0);
    return out;
}

Samples hat(double gain, uint32_t seed) {
    Tone t;
    t.wave = Wave::Noise;
    t.seconds = 0.06;
    t.attack = 0.0005;
    t.decay = 0.015;
    t.gain = gain;
    t.seed = seed;
    Samples out = tone(t);
    highpass(out, 6000);
    return out;
}

void mix(Samples& dst, const Samples& src, double at, double gain) {
    const size_t start = frames(at);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * gain);
}

void mixStereo(Samples& dst, const Samples& mono, double at, double gain, double pan) {
    const size_t start = frames(at) * 2;
    if (dst.size() < start + mono.size() * 2) dst.resize(start + mono.size() * 2, 0.0f);
    // Equal-power panning, scaled so that pan 0 gives 0.707 * 1.414 = 1 on both sides; pan 1 gives
    // 0 left and 1.41 right.
    const double angle = (pan + 1) * kPi / 4;
    const double left = std::cos(angle) * gain * std::sqrt(2.0);
    const double right = std::sin(angle) * gain * std::sqrt(2.0);
    for (size_t i = 0; i < mono.size(); ++i) {
        dst[start + 2 * i] += static_cast<float>(mono[i] * left);
        dst[start + 2 * i + 1] += static_cast<float>(mono[i] * right);
    }
}

// One filter state runs through all samples in turn, so the buffer must be mono; interleaved
// channels would bleed into each other.
void lowpass(Samples& s, double cutoffHz) {
    const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    double y = 0;
    for (float& v : s) {
        y += a * (v - y);
        v = static_cast<float>(y);
    }
}

void highpass(Samples& s, double cutoffHz) {
    const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    double low = 0;
    for (float& v : s) {
        low += a * (v - low);
        v = static_cast<float>(v - low);
    }
}

void sweptLowpass(Samples& s, double fromHz, double toHz) {
    double y = 0;
    const double n = static_cast<double>(std::max<size_t>(1, s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
        const double hz = fromHz * std::pow(toHz / fromHz, i / n);
        const double a = 1 - std::exp(-2 * kPi * hz / kRate);
        y += a * (s[i] - y);
        s[i] = static_cast<float>(y);
    }
}

void echo(Samples& s, double delaySeconds, double feedback, int channels) {
    const size_t delay = frames(delaySeconds) * channels;
    // Reads samples that already carry earlier echoes, so feedback 0.5 repeats at 0.5, 0.25 and so
    // on. The buffer does not grow, and repeats past its end are lost.
    for (size_t i = delay; i < s.size(); ++i) s[i] += static_cast<float>(s[i - delay] * feedback);
}

void normalize(Samples& s, double peak) {
    float largest = 0;
    for (float v : s) largest = std::max(largest, std::fabs(v));
    // Silence has no peak to scale by and would divide by zero.
    if (largest <= 0) return;
    const double scale = peak / largest;
    for (float& v : s) v = static_cast<float>(v * scale);
}

void fadeIn(Samples& s, double seconds, int channels) {
    const size_t n = std::min(frames(seconds), s.size() / channels);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) s[i * channels + c] *= static_cast<float>(static_cast<double>(i) / n);
}

void fadeOut(Samples& s, double seconds, int channels) {
    const size_t total = s.size() / channels;
    const size_t n = std::min(frames(seconds), total);
    // Counts back from the last frame, which is multiplied by 0.
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            s[(total - 1 - i) * channels + c] *= static_cast<float>(static_cast<double>(i) / n);
}

void loopCrossfade(Samples& s, double seconds, int channels) {
    const size_t length = frames(seconds) * channels;
    if (s.size() <= length) return;
    const size_t tail = std::min(s.size() - length, length);
    for (size_t i = 0; i < tail; ++i) {
        // At the start w is 0, so the loop opens with the sample that followed its last one and
        // the seam is continuous; w then rises until the original beginning takes over. i /
        // channels gives both sides of a frame the same weight.
        const double w = static_cast<double>(i / channels) / (tail / channels);
        s[i] = static_cast<float>(s[i] * w + s[length + i] * (1 - w));
    }
    s.resize(length);
}

}  // namespace synth
