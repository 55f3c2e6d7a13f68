/*
 * Starts and tears down the OpenAL side of the engine and keeps its master gain, mute and enabled
 * state. The constructor allocates the buffer table, opens the device and context, generates
 * buffer and source names and puts the sources into one group; if the table, device or context
 * fails, functioning_ stays false and the other methods check it. The destructor undoes this in
 * reverse, after joining the loader threads that still use the tables.
 */
#include "audio/GSSoundEngine.h"

#include <cstdlib>

#include "base/Log.h"
#include "platform/linux/sound/openal/AudioDevice.h"

namespace ge {

namespace {

// Class-level: the mixer rate for the next start, and the rate function of
// implementations that have one (looked up once).
float s_mixerSampleRate = GSSoundEngine::DEFAULT_MIXER_RATE;
bool s_mixerRateSet = false;
using MixerOutputRateFunction = void (*)(const double);
MixerOutputRateFunction s_mixerOutputRate = nullptr;
// Remembers the lookup itself, so a function that was not found is not searched for again by the
// next engine.
bool s_mixerOutputRateLookedUp = false;

}  // namespace

// Read just by _initOpenAL, so a rate set while an engine exists waits for the next one.
void GSSoundEngine::setMixerSampleRate(float rate) {
    s_mixerRateSet = true;
    s_mixerSampleRate = rate;
}

GSSoundEngine::GSSoundEngine() {
    asynchLoadProgress_ = 0.0f;
    // Must exist before _initOpenAL, which writes the generated names into it.
    _buffers = static_cast<_bufferInfo*>(std::calloc(START_BUFFERS, sizeof(_bufferInfo)));
    _bufferTotal = _buffers ? START_BUFFERS : 0;
    if (!_buffers || !_initOpenAL()) {
        functioning_ = false;
        return;
    }
    int counts[1] = {sourceTotal_};
    _setUpSourceGroups(counts, 1);
    // Set before masterGain is read, which would otherwise answer the stored _preMuteGain instead
    // of the listener's gain.
    functioning_ = true;
    _preMuteGain = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
}

bool GSSoundEngine::_initOpenAL() {
    if (!s_mixerRateSet) {
        s_mixerSampleRate = DEFAULT_MIXER_RATE;
        s_mixerRateSet = true;
    }
    if (!s_mixerOutputRateLookedUp) {
        s_mixerOutputRate = reinterpret_cast<MixerOutputRateFunction>(AudioDevice::procAddress("alcMacOSXMixerOutputRate"));
        s_mixerOutputRateLookedUp = true;
    }
    if (s_mixerOutputRate) s_mixerOutputRate(s_mixerSampleRate);

    _device = AudioDevice::openDevice();
    if (!_device) {
        log("audio: no sound output device; sound effects and music stay silent");
        return false;
    }
    context = AudioDevice::createContext(_device);
    if (!context) {
        AudioDevice::closeDevice(_device);
        // Cleared so that the destructor does not close the device a second time.
        _device = nullptr;
        return false;
    }
    // OpenAL calls act on the current context, so this comes before any name is generated.
    AudioDevice::makeContextCurrent(context);
    _generateBuffers(0, _bufferTotal - 1);
    _generateSources();
    alGetError();
    return true;
}

// Stops at the first failure, as an implementation may offer fewer than MAX_SOURCES. The good
// records are therefore exactly 0 to sourceTotal_ - 1, which the loops elsewhere rely on.
void GSSoundEngine::_generateSources() {
    _sources = static_cast<_sourceInfo*>(std::calloc(MAX_SOURCES, sizeof(_sourceInfo)));
    sourceTotal_ = 0;
    if (!_sources) return;
    for (int i = 0; i < MAX_SOURCES; ++i) {
        alGetError();
        alGenSources(1, &_sources[i].sourceId);
        bool ok = alGetError() == AL_NO_ERROR;
        if (ok) {
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            ok = alGetError() == AL_NO_ERROR;
        }
        if (!ok) {
            // This record and all after it stay unusable.
            for (int j = i; j < MAX_SOURCES; ++j) _sources[j].usable = false;
            break;
        }
        _sources[i].usable = true;
        _sources[i].attachedBufferId = 0;
        ++sourceTotal_;
    }
}

// Both ends are included. A failed entry is marked and the loop goes on, so one failure does not
// spoil the rest.
void GSSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i <= endIndex; ++i) {
        alGetError();
        alGenBuffers(1, &_buffers[i].bufferId);
        _buffers[i].bufferData = nullptr;
        _buffers[i].bufferState = alGetError() == AL_NO_ERROR ? BUFFER_EMPTY : BUFFER_FAILED;
    }
}

// The table may move, so references into it from before the call are stale; loadBufferFromData
// calls this under the buffer lock. If realloc fails, the old table and total stay valid.
bool GSSoundEngine::_resizeBuffers(int increment) {
    int newTotal = _bufferTotal + increment;
    void* grown = std::realloc(_buffers, static_cast<size_t>(newTotal) * sizeof(_bufferInfo));
    if (!grown) return false;
    _buffers = static_cast<_bufferInfo*>(grown);
    for (int i = _bufferTotal; i < newTotal; ++i) _buffers[i] = _bufferInfo{};
    int first = _bufferTotal;
    _bufferTotal = newTotal;
    _generateBuffers(first, newTotal - 1);
    return true;
}

// Checks whether a source's gain reads back exactly as written. Source 0 is left at 0.7, which
// does no harm because both ways of handing out a source set the gain anew.
void GSSoundEngine::_testGetGain() {
    if (sourceTotal_ <= 0) return;
    ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
    alGetError();
}

GSSoundEngine::~GSSoundEngine() {
    {
        std::lock_guard<std::mutex> lock(_asynchMutex);
        for (std::thread& t : _loaderThreads) t.join();
        _loaderThreads.clear();
    }
    // Teardown works on this engine's own context, even when an interruption
    // or another engine left another (or none) current; that one is current
    // again afterwards.
    void* previous = AudioDevice::currentContext();
    if (context && previous != context) AudioDevice::makeContextCurrent(context);
    if (functioning_) stopAllSounds();
    _freeSourceGroups();
    if (_sources) {
        for (int i = 0; i < sourceTotal_; ++i) {
            if (!_sources[i].usable) continue;
            // Detached before the buffers go, because OpenAL refuses to delete a buffer that a
            // source still holds.
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            AudioDevice::deleteSource(_sources[i].sourceId);
            lastErrorCode_ = alGetError();
        }
    }
    if (_buffers && context) {
        for (int i = 0; i < _bufferTotal; ++i) alDeleteBuffers(1, &_buffers[i].bufferId);
        alGetError();
    }
    std::free(_buffers);
    // The device is the one this engine opened, whatever is current now.
    if (context) {
        // A context must not be current when it is destroyed.
        AudioDevice::makeContextCurrent(previous == context ? nullptr : previous);
        AudioDevice::destroyContext(context);
    }
    AudioDevice::closeDevice(_device);
    std::free(_sources);
}

float GSSoundEngine::masterGain() const {
    if (mute_ || !functioning_) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void GSSoundEngine::setMasterGain(float gain) {
    if (mute_ || !functioning_) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void GSSoundEngine::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // Read before mute_ is set, since masterGain answers _preMuteGain once muted.
        _preMuteGain = masterGain();
        mute_ = true;
        if (functioning_) alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared first, or setMasterGain would just store the gain and the listener would stay at
        // 0.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void GSSoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) stopAllSounds();
}

}  // namespace ge
