#pragma once
// Sound files decoded whole into PCM for OpenAL buffers. WAV files (and files
// without an extension) are read as they are: little-endian linear PCM, 8 or
// 16 bits, 1 or 2 channels, nothing else. Every other format is decoded by
// libsndfile into signed 16-bit interleaved PCM at the file's own rate.
//
// Each loader answers a malloc'ed buffer that the caller frees, with the
// bytes actually read, the OpenAL format and the rate; or null on failure
// (also for a file with no sound, or one too large for an OpenAL buffer).
#include <AL/al.h>

#include <string>

namespace ge {

void* GSGetOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                           ALsizei* outSampleRate);
void* GSLoadWaveAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate);
void* GSLoadExtAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                         ALsizei* outSampleRate);

}  // namespace ge
