#pragma once
// Writes float samples to an MP3 file through libsndfile (LAME inside). The
// output depends on the samples only, so the same samples give the same bytes.
#include <string>

#include "sounds/Synth.h"

namespace synth {

// `samples` are interleaved when channels is 2. The file is written beside
// the target and renamed, so a failure leaves no partial file. False (with a
// message on standard error) on failure.
bool writeMp3(const std::string& path, const Samples& samples, int channels, double quality);

}  // namespace synth
