/*
 * Maps each sound file name to a recipe that synthesises it. The recipes are built from a few
 * helpers (bell, popBlip, noiseBurst, whoosh), whose results are filtered and then mixed at
 * offsets in seconds. A filter acts on what its buffer holds at that moment, so the order of
 * filtering and mixing shapes the sound. makeSound looks up a name, runs its recipe and gives the
 * mono effects, except the sea, a common ending and level. Noise is created from fixed seeds.
 */
#include "sounds/SoundBook.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "sounds/Music.h"

namespace synth {

namespace {

// The voice of each piece level: small characters squeak, big ones hum.
const int kVoice[] = {81, 79, 77, 76, 74, 72, 71, 69, 67, 65};
// The root of each level's rise, levels 2 to 10.
const int kRise[] = {60, 62, 64, 65, 67, 69, 71, 72, 74};

Samples bell(double hz, double seconds, double gain) {
    Samples out;
    // Each pair is a multiple of the base pitch and a share of the gain. The upper ones are not
    // whole multiples, which gives the metallic ring of a bell.
    const double partials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.01, 0.15}, {4.2, 0.06}};
    for (const auto& p : partials) {
        Tone t;
        t.from = t.to = hz * p[0];
        t.seconds = seconds;
        t.attack = 0.002;
        // Higher partials die away sooner: in a bell of 0.5 s the first has a decay of 0.2 s and
        // the second 0.1 s.
        t.decay = seconds / (2.5 * p[0]);
        t.gain = gain * p[1];
        mix(out, tone(t), 0);
    }
    return out;
}

// The pitch slides from `from` to `to`; equal values give a steady tone, as tvStatic uses it.
Samples popBlip(double from, double to, double seconds, double gain) {
    Tone t;
    t.from = from;
    t.to = to;
    t.seconds = seconds;
    t.attack = 0.001;
    t.decay = seconds / 3;
    t.gain = gain;
    return tone(t);
}

// Callers that shape the level themselves pass a huge decay such as 1e9, so that the noise stays
// practically even over its length.
Samples noiseBurst(double seconds, double decay, double gain, uint32_t seed) {
    Tone t;
    t.wave = Wave::Noise;
    t.seconds = seconds;
    t.attack = 0.001;
    t.decay = decay;
    t.gain = gain;
    t.seed = seed;
    return tone(t);
}

Samples buttonClick() {
    Samples out = popBlip(1300, 520, 0.07, 0.8);
    Samples click = noiseBurst(0.01, 0.002, 0.5, 3);
    // Filtered before mixing, so only the noise loses its low part and the blip keeps its body.
    highpass(click, 3000);
    mix(out, click, 0);
    return out;
}

Samples tapClick() {
    Tone t;
    t.wave = Wave::Triangle;
    t.from = 1700;
    t.to = 1150;
    t.seconds = 0.05;
    t.attack = 0.001;
    t.decay = 0.015;
    t.gain = 0.9;
    Samples out = tone(t);
    mix(out, popBlip(2600, 2400, 0.03, 0.3), 0.004);
    return out;
}

Samples tvStatic() {
    Samples out = noiseBurst(0.45, 1e9, 0.6, 17);
    highpass(out, 400);
    lowpass(out, 6000);
    // Crackle: the level jumps every 12 ms.
    Noise crackle(99);
    // A block is 12 ms in whole samples. It must not be zero, as the loop below advances by it.
    const size_t block = kRate * 12 / 1000;
    for (size_t i = 0; i < out.size(); i += block) {
        const float level = 0.55f + 0.45f * crackle.uniform();
        for (size_t j = i; j < i + block && j < out.size(); ++j) out[j] *= level;
    }
    mix(out, popBlip(15750 / 4.0, 15750 / 4.0, 0.45, 0.04), 0);
    // The fades come after the steady tone is mixed in, so they cover it as well as the noise.
    fadeIn(out, 0.015);
    fadeOut(out, 0.12);
    return out;
}

Samples whoosh(double seconds, double from, double to, uint32_t seed) {
    Samples out = noiseBurst(seconds, 1e9, 0.9, seed);
    sweptLowpass(out, from, to);
    // Swells and fades like air going past.
    for (size_t i = 0; i < out.size(); ++i) {
        // x runs from 0 to just under 1, and 4x(1 - x) is 0 at the start, 0.75 at a quarter and 1
        // in the middle. An empty buffer never reaches this division.
        const double x = static_cast<double>(i) / out.size();
        out[i] *= static_cast<float>(4 * x * (1 - x));
    }
    return out;
}

Samples bannerOpen() {
    Samples out = whoosh(0.32, 300, 5000, 5);
    // The two bells start late in the 0.32 s whoosh and, though their lengths differ, both end at
    // 0.69 s.
    mix(out, bell(noteHz(88), 0.45, 0.25), 0.24);
    mix(out, bell(noteHz(95), 0.4, 0.15), 0.29);
    return out;
}

Samples confetti() {
    Samples out;
    // Uneven gaps keep the three pops from sounding mechanical; each also has its own noise seed
    // and a starting pitch 150 Hz above the one before.
    const double pops[] = {0.0, 0.045, 0.1};
    for (int i = 0; i < 3; ++i) {
        Samples pop = noiseBurst(0.05, 0.01, 0.8, 40 + i);
        highpass(pop, 1500);
        mix(out, pop, pops[i]);
        mix(out, popBlip(500 + 150 * i, 1400, 0.04, 0.4), pops[i]);
    }
    const int sparkle[] = {96, 100, 103, 108, 103, 108};
    for (int i = 0; i < 6; ++i) mix(out, bell(noteHz(sparkle[i]), 0.3, 0.18), 0.15 + 0.06 * i);
    return out;
}

Samples sea() {
    // Brown-ish rumble and a bright wash that swell with each wave; 8 s,
    // two waves of 4 s, seamless when looped.
    const double length = 8.0, wave = 4.0;
    // One second more than the loop is rendered, as material for loopCrossfade at the seam. The
    // loop length is two whole waves, so the swell is at the same point on both sides.
    Samples rumble = noiseBurst(length + 1.0, 1e9, 1.0, 2024);
    lowpass(rumble, 350);
    lowpass(rumble, 700);
    Samples wash = noiseBurst(length + 1.0, 1e9, 1.0, 777);
    highpass(wash, 1500);
    lowpass(wash, 7000);
    Samples out(rumble.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double phase = t / wave;
        // Keeps the fraction only, so t = 5 s gives 0.25. From it the swell climbs to 1 at phase
        // 0.7 and then sinks: phase 0.35 gives 0.5 and phase 0.85 gives 0.7.
        phase -= static_cast<int>(phase);
        // Each wave rises slowly and breaks quickly, then the wash runs out.
        const double swell = phase < 0.7 ? phase / 0.7 : 1 - (phase - 0.7) / 0.3 * 0.6;
        // The foam starts at phase 0.65, just before the swell peaks. Earlier phases belong to the
        // previous wave's foam, so 0.25 wraps to 0.6.
        double washPhase = phase - 0.65;
        if (washPhase < 0) washPhase += 1;
        // The curve has fallen to about 0.05 at 0.5, so it meets the constant floor without an
        // audible step.
        const double foam = washPhase < 0.5 ? std::exp(-washPhase * 6) : 0.05;
        out[i] = static_cast<float>(rumble[i] * (0.35 + 0.65 * swell) * 2.5 + wash[i] * foam * 0.35);
    }
    // Levelling follows the crossfade, because joining the ends can change the peak. makeSound
    // leaves this result as it is.
    loopCrossfade(out, length);
    normalize(out, 0.5);
    return out;
}

Samples hop() {
    Samples out = popBlip(280, 720, 0.12, 0.8);
    Samples air = whoosh(0.12, 800, 3000, 8);
    mix(out, air, 0, 0.25);
    return out;
}

Samples poof() {
    Samples out = noiseBurst(0.3, 0.08, 0.9, 12);
    // Only the noise is swept, from bright to dull; the falling tone and the bell are mixed in
    // afterwards and stay unfiltered.
    sweptLowpass(out, 4000, 250);
    Tone drop;
    drop.from = 760;
    drop.to = 180;
    drop.seconds = 0.22;
    drop.attack = 0.002;
    drop.decay = 0.08;
    drop.gain = 0.5;
    mix(out, tone(drop), 0);
    mix(out, bell(noteHz(91), 0.25, 0.12), 0.03);
    return out;
}

Samples nope() {
    Samples out;
    for (int i = 0; i < 2; ++i) {
        Tone t;
        t.wave = Wave::Square;
        t.from = 185;
        t.to = 165;
        t.seconds = 0.08;
        t.attack = 0.003;
        t.release = 0.02;
        t.gain = 0.45;
        // Buzzes of 0.08 s start 0.12 s apart, which leaves 0.04 s of silence between them.
        mix(out, tone(t), i * 0.12);
    }
    lowpass(out, 1400);
    return out;
}

// A character's "hup!" when it stands up.
Samples standUp(int level) {
    // Level 11 has to be handled before the table lookup below, since kVoice holds ten entries,
    // for levels 1 to 10.
    if (level == 11) {
        // The wildcard: a magic twinkle up and down.
        Samples out;
        const int notes[] = {84, 88, 91, 96, 91};
        for (int i = 0; i < 5; ++i) mix(out, bell(noteHz(notes[i]), 0.3, 0.25), i * 0.045);
        Tone shimmer;
        shimmer.wave = Wave::Triangle;
        shimmer.from = noteHz(96);
        shimmer.to = noteHz(103);
        shimmer.seconds = 0.3;
        shimmer.vibratoHz = 14;
        shimmer.vibratoCents = 60;
        shimmer.attack = 0.05;
        shimmer.decay = 0.12;
        shimmer.gain = 0.15;
        mix(out, tone(shimmer), 0.05);
        return out;
    }
    const double hz = noteHz(kVoice[level - 1]);
    Tone voice;
    voice.wave = Wave::Triangle;
    // The voice slides up from below its note to slightly above it, like a short call.
    voice.from = hz * 0.7;
    voice.to = hz * 1.12;
    voice.glide = 0.07;
    // Larger characters call longer: 0.172 s at level 1 and 0.28 s at level 10.
    voice.seconds = 0.16 + 0.012 * level;
    voice.attack = 0.008;
    voice.decay = 0.12;
    voice.release = 0.03;
    voice.vibratoHz = 9;
    voice.vibratoCents = 35;
    voice.gain = 0.7;
    Samples out = tone(voice);
    // The copy follows the same glide and vibrato, so the quiet square wave adds an edge to the
    // voice instead of a second voice.
    Tone buzz = voice;
    buzz.wave = Wave::Square;
    buzz.duty = 0.3;
    buzz.gain = 0.18;
    mix(out, tone(buzz), 0);
    // Low levels stay brighter: the cutoff is 3850 Hz at level 1 and 2500 Hz at level 10.
    lowpass(out, 2500 + 150 * (10 - level));
    mix(out, popBlip(hz * 2, hz * 3, 0.03, 0.2), 0);
    return out;
}

// A merge raises a piece to `level`: a bright rising arpeggio.
Samples upgrade(int level) {
    // The level must be from 2 to 10, the range of the nine entries in kRise.
    const int root = kRise[level - 2];
    Samples out;
    const int steps[] = {0, 4, 7, 12, 16};
    // Level 10 gets one step more than the others: level 2 plays 60, 64, 67, 72 and level 10 plays
    // 74, 78, 81, 86, 90.
    const int count = level == 10 ? 5 : 4;
    for (int i = 0; i < count; ++i) {
        // The final note rings longer and is doubled an octave higher, so the rise has a clear
        // goal.
        const bool last = i == count - 1;
        mix(out, bell(noteHz(root + steps[i]), last ? 0.7 : 0.25, 0.35), i * 0.06);
        if (last) mix(out, bell(noteHz(root + steps[i] + 12), 0.6, 0.12), i * 0.06);
    }
    Samples air = whoosh(0.25, 600, 6000, 60 + level);
    mix(out, air, 0, 0.12);
    return out;
}

Samples bubblePop() {
    Samples out = popBlip(380, 1700, 0.035, 0.9);
    mix(out, popBlip(520, 2100, 0.03, 0.6), 0.06);
    Samples splash = noiseBurst(0.08, 0.015, 0.3, 21);
    highpass(splash, 2500);
    mix(out, splash, 0);
    mix(out, popBlip(1800, 2600, 0.05, 0.2), 0.1);
    return out;
}

Samples bloops() {
    Samples out;
    const double at[] = {0.0, 0.09, 0.2};
    for (int i = 0; i < 3; ++i) {
        Tone t;
        t.from = 240 + 60 * i;
        t.to = 700 + 160 * i;
        t.seconds = 0.09;
        t.attack = 0.004;
        t.decay = 0.05;
        t.gain = 0.7;
        mix(out, tone(t), at[i]);
    }
    // Applied once to the finished mix, so the echo repeats all three bloops.
    echo(out, 0.07, 0.25);
    return out;
}

// The mascot of rarity `rarity` (1-5) chirps when tapped.
Samples mascot(int rarity) {
    Samples out;
    // Rarities 1 and 2 chirp twice, the others three times. The base note falls from 84 at rarity
    // 1 to 76 at rarity 5.
    const int chirps = rarity >= 3 ? 3 : 2;
    const double base = noteHz(86 - 2 * rarity);
    for (int i = 0; i < chirps; ++i) {
        Tone t;
        t.wave = Wave::Square;
        t.duty = 0.35;
        t.from = base * (1 + 0.06 * i);
        t.to = t.from * 1.5;
        t.seconds = 0.07;
        t.attack = 0.004;
        t.release = 0.02;
        t.gain = 0.4;
        mix(out, tone(t), i * 0.09);
    }
    lowpass(out, 3000);
    // The bells are added after the lowpass and keep their brightness. Rarity 4 gets two and
    // rarity 5 three, the first at 0.27 s, when the chirps are over.
    if (rarity >= 4) {
        for (int i = 0; i < rarity - 2; ++i) mix(out, bell(noteHz(96 + 4 * i), 0.3, 0.15), chirps * 0.09 + i * 0.05);
    }
    return out;
}

Samples fanfare() {
    Samples out;
    const int notes[] = {67, 72, 76, 79};
    auto brass = [](int midi, double seconds, double gain) {
        Tone t;
        t.wave = Wave::Saw;
        t.from = t.to = noteHz(midi);
        t.seconds = seconds;
        t.attack = 0.02;
        t.decay = 2.0;
        t.release = 0.08;
        t.vibratoHz = 5;
        t.vibratoCents = 10;
        t.gain = gain;
        Samples s = tone(t);
        lowpass(s, 2200);
        return s;
    };
    // Each note lasts 0.14 s but the next begins after 0.12 s, so they overlap slightly. The chord
    // enters at 0.48 s, where a fifth note would fall.
    for (int i = 0; i < 4; ++i) mix(out, brass(notes[i], 0.14, 0.45), i * 0.12);
    for (int midi : {72, 76, 79, 84}) mix(out, brass(midi, 0.75, 0.25), 0.48);
    mix(out, bell(noteHz(96), 0.6, 0.2), 0.48);
    echo(out, 0.09, 0.2);
    return out;
}

Samples cheer() {
    Samples out;
    // Shakers and hand claps.
    for (int i = 0; i < 10; ++i) {
        Samples clap = noiseBurst(0.06, 0.012, 0.6, 300 + i);
        highpass(clap, 900);
        lowpass(clap, 5000);
        // The extra shift of 0, 13 or 26 ms moves the claps off an even beat, as a crowd would:
        // the third comes at 0.266 s.
        mix(out, clap, 0.02 + i * 0.11 + (i % 3) * 0.013);
    }
    // A bright "hooray" chord rising into place.
    for (int midi : {72, 76, 79, 84}) {
        Tone t;
        t.wave = Wave::Saw;
        // Each voice starts two semitones low and reaches its note through the glide.
        t.from = noteHz(midi - 2);
        t.to = noteHz(midi);
        t.glide = 0.15;
        t.seconds = 1.1;
        t.attack = 0.06;
        t.decay = 0.9;
        t.release = 0.2;
        t.vibratoHz = 6;
        t.vibratoCents = 25;
        t.gain = 0.13;
        Samples s = tone(t);
        lowpass(s, 2600);
        mix(out, s, 0.0);
    }
    // A party horn.
    Tone horn;
    horn.wave = Wave::Square;
    horn.from = 520;
    horn.to = 700;
    horn.seconds = 0.5;
    horn.attack = 0.02;
    horn.release = 0.1;
    horn.vibratoHz = 11;
    horn.vibratoCents = 40;
    horn.gain = 0.15;
    Samples h = tone(horn);
    lowpass(h, 1800);
    // The horn enters halfway through the chord and ends at 1.05 s, just before it.
    mix(out, h, 0.55);
    return out;
}

// Holds the function rather than its samples, so listing the names costs no synthesis.
struct Recipe {
    int channels;
    std::function<Samples()> make;
};

// The table is built on first use and kept for the run. A map sorts its keys, so the order of the
// entries below has no effect on the listing.
const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> book = [] {
        std::map<std::string, Recipe> r;
        r["button_0.mp3"] = {1, buttonClick};
        r["button_1.mp3"] = {1, tapClick};
        r["TV_0.mp3"] = {1, tvStatic};
        r["banner.mp3"] = {1, bannerOpen};
        r["ribbon.mp3"] = {1, confetti};
        r["sea_0.mp3"] = {1, sea};
        r["move.mp3"] = {1, hop};
        r["remove.mp3"] = {1, poof};
        r["grid_forbid_0.mp3"] = {1, nope};
        char name[64];
        for (int level = 1; level <= 11; ++level) {
            std::snprintf(name, sizeof name, "p_%d_standup.mp3", level);
            // The level is captured by value because the recipe runs long after the loop has
            // ended. The key is a copy of the text, so the name buffer can be used again.
            r[name] = {1, [level] { return standUp(level); }};
        }
        // The range matches upgrade, which has no root for levels 1 and 11.
        for (int level = 2; level <= 10; ++level) {
            std::snprintf(name, sizeof name, "p_%d_upgrade.mp3", level);
            r[name] = {1, [level] { return upgrade(level); }};
        }
        r["bubble_broken.mp3"] = {1, bubblePop};
        r["bubble.mp3"] = {1, bloops};
        for (int i = 0; i < 5; ++i) {
            std::snprintf(name, sizeof name, "arena_cellcute_%d.mp3", i);
            // File numbers start at 0 and rarities at 1, so file 4 is the mascot of rarity 5.
            r[name] = {1, [i] { return mascot(i + 1); }};
        }
        r["arena_upgrade.mp3"] = {1, fanfare};
        r["arena_cheer.mp3"] = {1, cheer};
        r["bg_music_0.mp3"] = {2, musicTrack};
        return r;
    }();
    return book;
}

}  // namespace

std::vector<std::string> soundFiles() {
    std::vector<std::string> files;
    // Names come out in the map's sorted order.
    for (const auto& entry : recipes()) files.push_back(entry.first);
    return files;
}

Sound makeSound(const std::string& file) {
    auto it = recipes().find(file);
    // An unknown name gives zero channels and no samples, which a caller can tell from a real
    // sound.
    if (it == recipes().end()) return {file, 0, {}};
    // The recipe runs anew on each call; only the table is kept.
    Sound sound{file, it->second.channels, it->second.make()};
    // The sea and the stereo music are left out because they loop: a fade at the end would be
    // heard as a gap at each repeat. Both have set their own level already.
    if (sound.channels == 1 && file != "sea_0.mp3") {
        // Every effect ends in silence and peaks at the same level.
        fadeOut(sound.samples, 0.01);
        // Runs after the fade, so the peak is measured on the samples as they will be returned.
        normalize(sound.samples, 0.85);
    }
    return sound;
}

}  // namespace synth
