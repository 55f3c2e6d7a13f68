// The sound engine's buffer table: loading PCM into buffers, unloading, and
// what a loaded buffer holds.
#include <climits>
#include <cstdlib>

#include "audio/GSAsynchBufferLoader.h"
#include "audio/GSOpenALAudioData.h"
#include "audio/GSSoundEngine.h"
#include "audio/GSUtilities.h"
#include "platform/linux/sound/openal/AudioDevice.h"

namespace ge {

// Reading and decoding happen before loadBufferFromData takes the buffer lock, so a slow file does
// not hold up playSound on the main thread. A file that cannot be read gives null data, which
// marks the record as failed; freeing null is harmless.
bool GSSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei freq = 0;
    std::string path = GSUtilities::fullPathFromRelativePath(filePath);
    void* data = GSGetOpenALAudioData(path, &size, &format, &freq);
    bool loaded = loadBufferFromData(soundId, data, format, size, freq);
    std::free(data);
    return loaded;
}

bool GSSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= _bufferTotal) {
        // The smallest multiple of the growth step that takes the id in.
        long long increment = (static_cast<long long>(soundId - _bufferTotal) / BUFFER_GROWTH + 1) * BUFFER_GROWTH;
        if (increment > INT_MAX - _bufferTotal || !_resizeBuffers(static_cast<int>(increment))) return false;
    }
    // Taken after any growth, since _resizeBuffers may move the table.
    _bufferInfo& record = _buffers[soundId];
    if (!soundData) {
        record.bufferState = BUFFER_FAILED;
        return false;
    }
    // A failed record also goes through unloadBuffer, which replaces its OpenAL name and so gives
    // it a fresh start. The lock is recursive, so the nested call can take it again.
    if (record.bufferState != BUFFER_EMPTY && !unloadBuffer(soundId)) return false;
    alGetError();
    alBufferData(record.bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        record.bufferState = BUFFER_FAILED;
        return false;
    }
    record.format = format;
    record.sizeInBytes = size;
    record.frequencyInHertz = freq;
    record.bufferState = BUFFER_LOADED;
    return true;
}

// Leaves the id usable: the OpenAL buffer is deleted and a new name generated in its place, so the
// name behind a sound id changes with each unload.
bool GSSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal) return false;
    if (!functioning_) return false;
    _bufferInfo& record = _buffers[soundId];
    // Every source still holding this buffer lets go of it first.
    for (int i = 0; i < sourceTotal_; ++i) {
        if (!_sources[i].usable || _sources[i].attachedBufferId != record.bufferId) continue;
        // OpenAL refuses to change the buffer of a playing source, and to delete a buffer still
        // attached to one, hence stop, detach, delete.
        AudioDevice::stopSource(_sources[i].sourceId);
        alGetError();
        alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR) _sources[i].attachedBufferId = 0;
    }
    alDeleteBuffers(1, &record.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        record.bufferState = BUFFER_FAILED;
        return false;
    }
    alGenBuffers(1, &record.bufferId);
    lastErrorCode_ = alGetError();
    record.bufferState = lastErrorCode_ == AL_NO_ERROR ? BUFFER_EMPTY : BUFFER_FAILED;
    return record.bufferState == BUFFER_EMPTY;
}

void GSSoundEngine::loadBuffersAsynchronously(const std::vector<GSBufferLoadRequest>& loadRequests) {
    std::lock_guard<std::mutex> lock(_asynchMutex);
    asynchLoadProgress_ = 0.0f;
    // The requests are copied into the thread, so the caller's vector may go at once. The engine
    // is captured as a bare pointer, which holds because the destructor joins every thread in
    // _loaderThreads before freeing anything.
    _loaderThreads.emplace_back([loadRequests, this] {
        GSAsynchBufferLoader loader(loadRequests, this);
        loader.main();
    });
}

bool GSSoundEngine::validateBufferId(int soundId) const {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return soundId >= 0 && soundId < _bufferTotal && _buffers[soundId].bufferState == BUFFER_LOADED;
}

// Answers -1 for a buffer that is not loaded and 0 for a format not listed. The factor is one over
// the bytes per sample frame: 176400 bytes of 16-bit stereo at 44100 Hz give 4 * 0.25 = 1 second.
float GSSoundEngine::bufferDurationInSeconds(int soundId) const {
    if (!validateBufferId(soundId)) return -1.0f;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    const _bufferInfo& record = _buffers[soundId];
    float factor = 0.0f;
    switch (record.format) {
        case AL_FORMAT_MONO8: factor = 1.0f; break;
        case AL_FORMAT_MONO16: factor = 0.5f; break;
        case AL_FORMAT_STEREO8: factor = 0.5f; break;
        case AL_FORMAT_STEREO16: factor = 0.25f; break;
        default: return 0.0f;
    }
    return static_cast<float>(record.sizeInBytes) / static_cast<float>(record.frequencyInHertz) * factor;
}

ALsizei GSSoundEngine::bufferSizeInBytes(int soundId) const {
    if (!validateBufferId(soundId)) return -1;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return _buffers[soundId].sizeInBytes;
}

ALsizei GSSoundEngine::bufferFrequencyInHertz(int soundId) const {
    if (!validateBufferId(soundId)) return -1;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return _buffers[soundId].frequencyInHertz;
}

}  // namespace ge
