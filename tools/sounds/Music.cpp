/*
 * Renders a tune written as note data into stereo samples. addBar turns one bar into melody, bass,
 * plucked chords and drums, mixed into a shared buffer at the bar's start time. musicTrack runs
 * through the whole tune and makes it loop, while introJingle takes two of its bars and adds a
 * held chord. Both bring the buffer to its length before the loop or fade step, and set the level
 * last.
 */
#include "sounds/Music.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace synth {

namespace {

constexpr double kBeat = 0.5;  // 120 beats a minute
constexpr double kBar = 4 * kBeat;

struct Note {
    double beat;    // from the start of its bar
    double length;  // beats
    int midi;
};

struct Bar {
    int root;  // MIDI note of the chord root, octave 3
    bool minor;
    std::vector<Note> melody;
};

// The tune: I-vi-IV-V twice, then a bridge over IV-V-iii-vi and IV-V-I-I.
const std::vector<Bar>& tune() {
    // Built on the first call and then shared. introJingle picks bars 0 and 4 by index, so a
    // change of order here alters the jingle too.
    static const std::vector<Bar> bars = {
        {48, false, {{0, 1, 76}, {1, 1, 79}, {2, 2, 84}}},
        {45, true, {{0, 1, 83}, {1, 1, 81}, {2, 2, 76}}},
        {41, false, {{0, 0.5, 77}, {0.5, 0.5, 79}, {1, 1, 81}, {2, 1, 84}, {3, 1, 81}}},
        {43, false, {{0, 3, 79}, {3, 1, 74}}},
        {48, false, {{0, 1, 76}, {1, 1, 79}, {2, 1, 84}, {3, 1, 88}}},
        {45, true, {{0, 1, 86}, {1, 1, 84}, {2, 2, 81}}},
        {41, false, {{0, 1, 77}, {1, 1, 81}, {2, 1, 79}, {3, 1, 77}}},
        {43, false, {{0, 1, 76}, {1, 1, 74}, {2, 2, 72}}},
        {41, false, {{0, 1, 81}, {1, 0.5, 81}, {1.5, 0.5, 84}, {2, 1, 81}, {3, 1, 79}}},
        {43, false, {{0, 1, 79}, {1, 1, 83}, {2, 2, 86}}},
        {40, true, {{0, 1, 88}, {1, 1, 86}, {2, 1, 83}, {3, 1, 79}}},
        {45, true, {{0, 3, 81}, {3, 1, 76}}},
        {41, false, {{0, 1, 77}, {1, 1, 81}, {2, 1, 84}, {3, 1, 89}}},
        {43, false, {{0, 1, 88}, {1, 1, 86}, {2, 2, 83}}},
        {48, false, {{0, 1, 84}, {1, 1, 79}, {2, 1, 76}, {3, 1, 79}}},
        {48, false, {{0, 3, 84}}},
    };
    return bars;
}

Samples lead(int midi, double beats) {
    // Sounding for 92 % of the written length leaves a small gap between notes: one beat lasts
    // 0.46 s of its 0.5 s.
    const double seconds = beats * kBeat * 0.92;
    Tone square;
    square.wave = Wave::Square;
    square.duty = 0.25;
    square.from = square.to = noteHz(midi);
    square.seconds = seconds;
    square.attack = 0.01;
    square.decay = 0.6;
    square.release = 0.04;
    square.gain = 0.5;
    square.vibratoHz = 5.5;
    // Only notes of two beats or more waver; on shorter ones the depth is 0.
    square.vibratoCents = beats >= 2 ? 18 : 0;
    Samples out = tone(square);
    // Copying the first tone keeps pitch, envelope and vibrato equal, so the two waves blend into
    // one voice. The lowpass then acts on both together.
    Tone body = square;
    body.wave = Wave::Triangle;
    body.gain = 0.6;
    mix(out, tone(body), 0);
    lowpass(out, 3200);
    return out;
}

Samples bass(int midi, double beats) {
    Tone t;
    t.wave = Wave::Triangle;
    t.from = t.to = noteHz(midi);
    t.seconds = beats * kBeat * 0.9;
    t.attack = 0.005;
    t.decay = 0.5;
    t.release = 0.03;
    t.gain = 1.0;
    return tone(t);
}

void addBar(Samples& out, const Bar& bar, double at, uint32_t seed, bool drums) {
    // Beats become seconds here: beat 1.5 of a bar that starts at 4 s sounds at 4.75 s.
    for (const Note& n : bar.melody) mixStereo(out, lead(n.midi, n.length), at + n.beat * kBeat, 0.28, 0.15);

    // Intervals are counted in semitones. The minor chord on 45 gets 48 and 52, while the major
    // chord on 48 gets 52 and 55.
    const int third = bar.root + (bar.minor ? 3 : 4);
    const int fifth = bar.root + 7;
    const Note bassLine[] = {{0, 1, bar.root}, {1.5, 0.5, fifth}, {2, 1, bar.root + 12}, {3, 1, fifth}};
    for (const Note& n : bassLine) mixStereo(out, bass(n.midi, n.length), at + n.beat * kBeat, 0.32, -0.1);

    for (int beat = 0; beat < 4; ++beat) {
        // The half beat puts the chords between the beats, 0.25, 0.75, 1.25 and 1.75 s into the
        // bar.
        const double when = at + (beat + 0.5) * kBeat;
        const int chord[] = {bar.root + 24, third + 24, fifth + 24};
        for (int i = 0; i < 3; ++i)
            mixStereo(out, pluck(noteHz(chord[i]), 0.4, 1.0, seed + beat * 3 + i), when, 0.1, i - 1.0);
    }

    if (!drums) return;
    // Kicks fall on the first and third beats and snares on the second and fourth. The hats come
    // every quarter second, those on the beat louder.
    mixStereo(out, kick(1.0), at, 0.45, 0);
    mixStereo(out, kick(1.0), at + 2 * kBeat, 0.45, 0);
    mixStereo(out, snare(1.0, seed + 11), at + kBeat, 0.2, 0.05);
    mixStereo(out, snare(1.0, seed + 12), at + 3 * kBeat, 0.2, 0.05);
    for (int e = 0; e < 8; ++e) mixStereo(out, hat(1.0, seed + 20 + e), at + e * kBeat / 2, e % 2 ? 0.05 : 0.08, 0.4);
}

}  // namespace

Samples musicTrack() {
    const std::vector<Bar>& bars = tune();
    Samples out;
    for (size_t i = 0; i < bars.size(); ++i) addBar(out, bars[i], i * kBar, 1000 + static_cast<uint32_t>(i) * 97, true);
    // 16 bars of 2 s make 32 s. The buffer is sized one second longer, which leaves loopCrossfade
    // the tail it needs.
    const double length = bars.size() * kBar;
    // The notes ringing past the end fold into the start.
    out.resize(static_cast<size_t>((length + 1.0) * kRate) * 2, 0.0f);
    loopCrossfade(out, length, 2);
    normalize(out, 0.8);
    return out;
}

Samples introJingle(double seconds) {
    const std::vector<Bar>& bars = tune();
    Samples out;
    addBar(out, bars[0], 0.0, 77, true);
    addBar(out, bars[4], kBar, 91, true);
    // The closing chord: C major, held to the end.
    const double end = std::max(4.0, seconds);
    // The chord fills what the two bars leave: 7 s in total gives 3 s, passed on as 6 beats
    // because lead and bass take beats.
    const double hold = end - 2 * kBar;
    for (int midi : {72, 76, 79, 84}) mixStereo(out, lead(midi, hold / kBeat), 2 * kBar, 0.16, (midi - 78) / 12.0);
    mixStereo(out, bass(36, hold / kBeat), 2 * kBar, 0.35, 0);
    mixStereo(out, kick(1.0), 2 * kBar, 0.45, 0);
    // Cuts or pads to the exact length, times two for interleaved stereo.
    out.resize(static_cast<size_t>(end * kRate) * 2, 0.0f);
    // The fade is never longer than the chord, so the two bars before it keep their level.
    fadeOut(out, std::min(1.0, hold), 2);
    normalize(out, 0.8);
    return out;
}

}  // namespace synth
