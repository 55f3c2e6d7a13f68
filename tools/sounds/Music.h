#pragma once
// The game's music: a cheerful looping tune in C major at 120 beats a minute
// (lead, bass, off-beat plucked chords, drums), and the short jingle of the
// intro video made of its opening bars.
#include "sounds/Synth.h"

namespace synth {

// 16 bars, 32 seconds, stereo, seamless when looped.
Samples musicTrack();
// `seconds` long (at least 4), stereo: two bars of the tune and a closing
// chord that fades out.
Samples introJingle(double seconds);

}  // namespace synth
