/*
 * Encodes a limited copy of the samples into a temporary file, which takes the target's name only
 * after both write and close succeed.
 */
#include "sounds/Mp3Writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace synth {

bool writeMp3(const std::string& path, const Samples& samples, int channels, double quality) {
    const std::string temp = path + ".tmp";
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", temp.c_str(), sf_strerror(nullptr));
        return false;
    }
    // 0 is the best quality and 1 the smallest file.
    double level = std::clamp(quality, 0.0, 1.0);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    Samples clipped(samples);
    for (float& v : clipped) v = std::clamp(v, -1.0f, 1.0f);
    // libsndfile counts frames here, one sample for each channel: 8 interleaved stereo samples are
    // 4 frames. The channel count must not be zero.
    const sf_count_t count = static_cast<sf_count_t>(clipped.size() / channels);
    const bool written = sf_writef_float(file, clipped.data(), count) == count;
    // The close runs whatever the write returned, and its own failure also counts.
    const bool closed = sf_close(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace synth
