/*
 * Reads a whole sound file through libsndfile into one block, with the size, format and sample
 * rate an OpenAL buffer needs. A wav extension in any case, or none, takes the raw path, which
 * copies the samples as stored; other files are decoded to 16 bits. Both loaders check channels
 * and size before allocating. On failure they return null and leave the outputs unset; on success
 * the caller owns the block and releases it with free().
 */
#include "audio/GSOpenALAudioData.h"

#include <sndfile.h>
#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {

// Opens the file for reading (saying why when it cannot) and closes it on
// every path out.
struct SoundFile {
    SNDFILE* file = nullptr;
    // Zeroed because sf_open expects an empty format field when reading.
    SF_INFO info{};
    explicit SoundFile(const std::string& path) {
        file = sf_open(path.c_str(), SFM_READ, &info);
        // A failed open leaves no handle to ask, so the null argument fetches the library's own
        // last error.
        if (!file) log("audio: cannot open %s: %s", path.c_str(), sf_strerror(nullptr));
    }
    ~SoundFile() {
        if (file) sf_close(file);
    }
};

// The extension after the last dot of the last path component, or "".
std::string extensionOf(const std::string& path) {
    // Cutting at the slash first keeps a directory's dot from counting: "snd.v2/hit" has no
    // extension.
    std::string::size_type slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Whether 16-bit samples in the file are little-endian.
bool littleEndianSamples(int format) {
    switch (format & SF_FORMAT_ENDMASK) {
        case SF_ENDIAN_LITTLE: return true;
        case SF_ENDIAN_BIG: return false;
        default: break;
    }
    // The format names no fixed order, so the container decides; 16-bit files in containers not
    // listed here are refused by the raw loader.
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_W64:
        case SF_FORMAT_RF64: return true;
        default: return false;
    }
}

// The byte count for an OpenAL buffer, computed in 64 bits; -1 when it is
// empty or too large for one buffer.
long long bufferBytes(sf_count_t frames, int bytesPerFrame, const std::string& path) {
    if (frames <= 0) {
        log("audio: %s holds no sound", path.c_str());
        return -1;
    }
    // Dividing the limit avoids an overflowing product. At 4 bytes a frame, up to 2147483647 / 4 =
    // 536870911 frames pass, so the size fits ALsizei.
    if (frames > static_cast<sf_count_t>(INT_MAX) / bytesPerFrame) {
        log("audio: %s is too large to load as one sound", path.c_str());
        return -1;
    }
    return static_cast<long long>(frames) * bytesPerFrame;
}

}  // namespace

void* GSGetOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                           ALsizei* outSampleRate) {
    std::string extension = extensionOf(path);
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0)
        return GSLoadWaveAudioData(path, outDataSize, outDataFormat, outSampleRate);
    return GSLoadExtAudioData(path, outDataSize, outDataFormat, outSampleRate);
}

void* GSLoadWaveAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate) {
    SoundFile sound(path);
    if (!sound.file) return nullptr;
    const SF_INFO& info = sound.info;
    int subtype = info.format & SF_FORMAT_SUBMASK;
    // Nothing is converted on this path, so other subtypes get 0 bits and are refused below.
    int bits = subtype == SF_FORMAT_PCM_U8 ? 8 : subtype == SF_FORMAT_PCM_16 ? 16 : 0;
    if (bits == 0 || info.channels < 1 || info.channels > 2 || (bits == 16 && !littleEndianSamples(info.format))) {
        log("audio: %s is not 8 or 16-bit little-endian PCM with 1 or 2 channels", path.c_str());
        return nullptr;
    }
    // For 16-bit stereo this is 2 * 2 = 4. The format further down is built from the same two
    // values: AL_FORMAT_MONO8 + 1 + 2 is AL_FORMAT_STEREO16.
    int bytesPerFrame = bits / 8 * info.channels;
    long long size = bufferBytes(info.frames, bytesPerFrame, path);
    if (size < 0) return nullptr;
    void* data = std::calloc(static_cast<size_t>(size), 1);
    if (!data) return nullptr;
    // Counts bytes, not frames. A short read is kept as a shorter sound: 1003 bytes at 4 a frame
    // become 1000.
    sf_count_t read = sf_read_raw(sound.file, data, size);
    // Only whole frames count.
    read -= read % bytesPerFrame;
    if (read <= 0) {
        log("audio: cannot read the sound of %s", path.c_str());
        std::free(data);
        return nullptr;
    }
    *outDataSize = static_cast<ALsizei>(read);
    *outDataFormat = AL_FORMAT_MONO8 + (bits == 16 ? 1 : 0) + (info.channels == 2 ? 2 : 0);
    *outSampleRate = static_cast<ALsizei>(info.samplerate);
    return data;
}

void* GSLoadExtAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                         ALsizei* outSampleRate) {
    SoundFile sound(path);
    if (!sound.file) return nullptr;
    const SF_INFO& info = sound.info;
    if (info.channels < 1 || info.channels > 2) {
        log("audio: %s has %d channels; only mono and stereo load", path.c_str(), info.channels);
        return nullptr;
    }
    // Two bytes a sample whatever the file stores: sf_readf_short converts to native 16-bit, so
    // byte order needs no check here.
    int bytesPerFrame = 2 * info.channels;
    long long size = bufferBytes(info.frames, bytesPerFrame, path);
    if (size < 0) return nullptr;
    auto* data = static_cast<short*>(std::calloc(static_cast<size_t>(size), 1));
    if (!data) return nullptr;
    // Counts frames. Fewer than declared are accepted if no error is set, and the reported size
    // follows the frames actually read.
    sf_count_t frames = sf_readf_short(sound.file, data, info.frames);
    if (frames <= 0 || sf_error(sound.file) != SF_ERR_NO_ERROR) {
        log("audio: cannot decode %s: %s", path.c_str(), sf_strerror(sound.file));
        std::free(data);
        return nullptr;
    }
    *outDataSize = static_cast<ALsizei>(frames * bytesPerFrame);
    *outDataFormat = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    *outSampleRate = static_cast<ALsizei>(info.samplerate);
    return data;
}

}  // namespace ge
