#pragma once
// Short sound effects through OpenAL: one device and context, a table of
// buffers indexed by buffer id (named sound id in the method names, as the
// buffer manager hands them out), up to 32 sources shared out through source
// groups. Playing picks a source of a group by a round-robin rule, attaches
// the buffer and starts it; the OpenAL source name is the id of the playing
// sound. Without a device the engine is not functioning: plays answer
// GS_MUTE, loads fail and the rest does nothing.
//
// Main thread, apart from asynchronous loads (buffer loading is serialised by
// a lock).
#include <AL/al.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/GSAudioProtocols.h"
#include "base/Value.h"

namespace ge {

class GSSoundSource;
class GSBufferLoadRequest;

// One record per buffer id.
struct _bufferInfo {
    ALuint bufferId;
    int bufferState;  // GSSoundEngine::BUFFER_EMPTY, BUFFER_LOADED or BUFFER_FAILED
    void* bufferData; // never set: the PCM lives in OpenAL
    ALenum format;
    ALsizei sizeInBytes;
    ALsizei frequencyInHertz;
};

// One record per source.
struct _sourceInfo {
    bool usable;
    ALuint sourceId;
    ALuint attachedBufferId;  // the buffer the engine attached last, 0 after a detach
};

// A group of sources that sounds share.
struct _sourceGroup {
    int startIndex;    // where the next search begins
    int currentIndex;  // the entry being examined
    int totalSources;
    bool silenced;     // playing in the group is refused
    bool nonInterruptible;
    // One entry per source: its index in the source table shifted left by
    // one, lowest bit set while a GSSoundSource has it locked.
    int* sourceStatuses;
};

class GSSoundEngine : public GSAudioInterruptProtocol {
public:
    static constexpr int BUFFER_EMPTY = 0;
    static constexpr int BUFFER_LOADED = 1;
    static constexpr int BUFFER_FAILED = 2;
    static constexpr int START_BUFFERS = 64;
    static constexpr int BUFFER_GROWTH = 16;
    static constexpr int MAX_SOURCES = 32;
    static constexpr float DEFAULT_MIXER_RATE = 44100.0f;

    // The mixer output rate for the next start of OpenAL (only where the
    // implementation can set it).
    static void setMixerSampleRate(float rate);

    // Opens the device through the platform's device source, makes a context
    // current and generates 64 buffers and up to 32 sources in one group.
    GSSoundEngine();
    ~GSSoundEngine() override;

    // Buffers.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Copies `size` bytes of PCM into the buffer; the caller keeps `soundData`.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);
    void loadBuffersAsynchronously(const std::vector<GSBufferLoadRequest>& loadRequests);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    ALsizei bufferSizeInBytes(int soundId) const;
    ALsizei bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const { return _bufferTotal; }

    // Playing: the OpenAL source name, GS_MUTE or GS_NO_SOURCE.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source reserved for the caller alone (autoreleased), or null.
    GSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);
    // Names that are not this engine's sources (GS_MUTE, GS_NO_SOURCE,
    // anything else) are ignored.
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    // Source groups. The counts together must not exceed sourceTotal().
    void stopSourceGroup(int sourceGroupId);
    // Each number gives one group's source count; anything else counts 0.
    void defineSourceGroups(const ValueVector& sourceGroupDefinitions);
    void defineSourceGroups(const int* sourceGroupDefinitions, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // False silences the group (refusing plays and stopping it); true lets it
    // play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    unsigned int sourceGroupTotal() const { return _sourceGroupTotal; }
    int sourceTotal() const { return sourceTotal_; }

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    void* openALContext() const { return context; }
    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }
    bool getGainWorks() const { return getGainWorks_; }

private:
    friend class GSSoundSource;

    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    void _testGetGain();
    int _sourceIndexOf(ALuint sourceId) const;

    int _getSourceIndexForSourceGroup(int sourceGroupId);
    bool _setUpSourceGroups(const int* definitions, int total);
    bool _redefineSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    void _lockSource(int sourceIndex, bool lock);
    bool _soundSourceAttachToBuffer(GSSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(GSSoundSource* soundSource);

    _bufferInfo* _buffers = nullptr;
    _sourceInfo* _sources = nullptr;
    _sourceGroup* _sourceGroups = nullptr;
    void* context = nullptr;
    void* _device = nullptr;  // kept for teardown
    unsigned int _sourceGroupTotal = 0;
    float _preMuteGain = 1.0f;
    mutable std::recursive_mutex _mutexBufferLoad;
    bool mute_ = false;
    bool enabled_ = false;
    int lastErrorCode_ = 0;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int _bufferTotal = 0;

    std::mutex _asynchMutex;
    std::vector<std::thread> _loaderThreads;
};

}  // namespace ge
