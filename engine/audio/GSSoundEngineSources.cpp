// The sound engine's sources: source groups, choosing a source, playing,
// stopping, pausing and reserving.
#include <cstdlib>

#include "audio/GSSoundEngine.h"
#include "audio/GSSoundSource.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/app/NotificationCenter.h"

namespace ge {

namespace {
// Source 5 is stored as 10 while free and as 11 while locked; shifting right by one gives 5 in
// both cases.
constexpr int kLockBit = 1;
}  // namespace

// Answers -1 for a name this engine did not generate, which is how stopSound, pauseSound and
// resumeSound ignore GS_MUTE and GS_NO_SOURCE.
int GSSoundEngine::_sourceIndexOf(ALuint sourceId) const {
    if (!_sources) return -1;
    for (int i = 0; i < sourceTotal_; ++i)
        if (_sources[i].usable && _sources[i].sourceId == sourceId) return i;
    return -1;
}

// Hands out the source table in consecutive runs, so no source is in two groups. With 32 sources
// and counts of 20 and 20, the first group gets indices 0 to 19 and the second the remaining 12,
// 20 to 31. A negative count makes an empty group. The zeroed records start out enabled,
// interruptible and searching from entry 0.
bool GSSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    if (total <= 0) return false;
    _sourceGroups = static_cast<_sourceGroup*>(std::calloc(static_cast<size_t>(total), sizeof(_sourceGroup)));
    if (!_sourceGroups) return false;
    _sourceGroupTotal = static_cast<unsigned int>(total);
    int sourceIndex = 0;
    for (int g = 0; g < total; ++g) {
        _sourceGroup& group = _sourceGroups[g];
        int count = definitions[g] > 0 ? definitions[g] : 0;
        // More sources than were generated are outside the engine's limits:
        // the group gets what is left.
        if (count > sourceTotal_ - sourceIndex) count = sourceTotal_ - sourceIndex;
        group.totalSources = count;
        group.sourceStatuses = count > 0 ? static_cast<int*>(std::calloc(static_cast<size_t>(count), sizeof(int))) : nullptr;
        // The group ends up empty and sourceIndex does not advance, so the next group can have
        // these sources.
        if (count > 0 && !group.sourceStatuses) group.totalSources = 0;
        for (int j = 0; j < group.totalSources; ++j) group.sourceStatuses[j] = (sourceIndex + j) << 1;
        sourceIndex += group.totalSources;
    }
    return true;
}

void GSSoundEngine::_freeSourceGroups() {
    if (!_sourceGroups) return;
    for (unsigned int g = 0; g < _sourceGroupTotal; ++g) std::free(_sourceGroups[g].sourceStatuses);
    std::free(_sourceGroups);
    // With the total at 0 the range checks refuse every group id until groups are set up again.
    _sourceGroups = nullptr;
    _sourceGroupTotal = 0;
}

// The old groups are gone even when the new definitions are refused; with a total of 0 no group is
// left and plays of a loaded sound answer GS_NO_SOURCE. The silenced and non-interruptible flags
// do not carry over and have to be set again.
bool GSSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    stopAllSounds();
    _freeSourceGroups();
    return _setUpSourceGroups(definitions, total);
}

void GSSoundEngine::defineSourceGroups(const ValueVector& sourceGroupDefinitions) {
    std::vector<int> counts;
    for (const Value& v : sourceGroupDefinitions) {
        switch (v.getType()) {
            case Value::Type::BYTE:
            case Value::Type::INTEGER:
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE:
            case Value::Type::BOOLEAN: counts.push_back(v.asInt()); break;
            // A zero is pushed rather than the entry skipped, so that group ids keep matching
            // positions: 8, a string and 4 give groups of 8, 0 and 4 sources.
            default: counts.push_back(0); break;
        }
    }
    _redefineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

void GSSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

void GSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return;
    _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void GSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return;
    _sourceGroups[sourceGroupId].silenced = !enabled;
    if (!enabled) stopSourceGroup(sourceGroupId);
}

bool GSSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return false;
    return !_sourceGroups[sourceGroupId].silenced;
}

// Stops locked sources too, so a sound held through a GSSoundSource falls silent along with the
// shared ones.
void GSSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return;
    const _sourceGroup& group = _sourceGroups[sourceGroupId];
    for (int j = 0; j < group.totalSources; ++j)
        AudioDevice::stopSource(_sources[group.sourceStatuses[j] >> 1].sourceId);
    alGetError();
}

// Looks at each entry once, beginning after the one taken last, and skips locked ones. In an
// interruptible group a playing source may be taken, so new sounds cut off those whose turn comes
// round first. With three free entries and startIndex 2, entry 2 is taken and startIndex wraps to
// 0. The source is not locked here; that is left to soundSourceForSound.
int GSSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return static_cast<int>(GS_NO_SOURCE);
    _sourceGroup& group = _sourceGroups[sourceGroupId];
    if (group.totalSources <= 0) return static_cast<int>(GS_NO_SOURCE);
    group.currentIndex = group.startIndex;
    do {
        int status = group.sourceStatuses[group.currentIndex];
        if (!(status & kLockBit)) {
            int sourceIndex = status >> 1;
            bool take = true;
            if (group.nonInterruptible) {
                // Starts as stopped, so a query that writes nothing leaves the source available.
                ALint state = AL_STOPPED;
                alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                group.startIndex = group.currentIndex + 1 >= group.totalSources ? 0 : group.currentIndex + 1;
                return sourceIndex;
            }
        }
        group.currentIndex = group.currentIndex + 1 >= group.totalSources ? 0 : group.currentIndex + 1;
    } while (group.currentIndex != group.startIndex);
    // startIndex has not moved, so the next search begins at the same entry. Callers compare with
    // the same cast to int.
    return static_cast<int>(GS_NO_SOURCE);
}

ALuint GSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // A load on another thread may grow (move) the buffer table meanwhile.
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    // GS_MUTE stands for a sound that is not to be heard, through a disabled engine, a missing
    // buffer or a silenced group; GS_NO_SOURCE means that no source could be had or started.
    if (!enabled_ || !functioning_ || !validateBufferId(soundId)) return GS_MUTE;
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroupTotal)) return GS_NO_SOURCE;
    if (_sourceGroups[sourceGroupId].silenced) return GS_MUTE;
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(GS_NO_SOURCE)) return GS_NO_SOURCE;

    ALuint source = _sources[sourceIndex].sourceId;
    ALuint buffer = _buffers[soundId].bufferId;
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // OpenAL rejects a new buffer on a source that is playing.
    if (state == AL_PLAYING) AudioDevice::stopSource(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the x position of the source. OpenAL places mono buffers in space, so stereo sounds
    // are not moved by it.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the settings above, so that lastErrorCode_ tells about the start alone.
    alGetError();
    AudioDevice::playSource(source);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // unloadBuffer finds the sources to detach by this value, so it has to follow each
        // successful attach.
        _sources[sourceIndex].attachedBufferId = buffer;
        return source;
    }
    // Tells a lost context apart from an ordinary failure, so that listeners to the notification
    // can react.
    if (!AudioDevice::currentContext()) NotificationCenter::getInstance()->postNotification(kCDN_BadAlContext);
    return GS_NO_SOURCE;
}

void GSSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_ || _sourceIndexOf(sourceId) < 0) return;
    AudioDevice::stopSource(sourceId);
    alGetError();
}

void GSSoundEngine::pauseSound(ALuint sourceId) {
    if (!functioning_ || _sourceIndexOf(sourceId) < 0) return;
    AudioDevice::pauseSource(sourceId);
    alGetError();
}

void GSSoundEngine::resumeSound(ALuint sourceId) {
    if (!functioning_ || _sourceIndexOf(sourceId) < 0) return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a source that is already playing would restart it from the beginning, and a stopped
    // one would sound again, so other states are left alone.
    if (state == AL_PAUSED) AudioDevice::playSource(sourceId);
    alGetError();
}

void GSSoundEngine::stopAllSounds() {
    if (!functioning_) return;
    for (int i = 0; i < sourceTotal_; ++i)
        if (_sources[i].usable) AudioDevice::stopSource(_sources[i].sourceId);
    alGetError();
}

void GSSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i)
        if (_sources[i].usable) pauseSound(_sources[i].sourceId);
}

void GSSoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i)
        if (_sources[i].usable) resumeSound(_sources[i].sourceId);
}

// Can return at the first match because a source belongs to one group at most. An index found in
// no group changes nothing.
void GSSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (unsigned int g = 0; g < _sourceGroupTotal; ++g) {
        _sourceGroup& group = _sourceGroups[g];
        for (int j = 0; j < group.totalSources; ++j) {
            if ((group.sourceStatuses[j] >> 1) != sourceIndex) continue;
            if (lock) group.sourceStatuses[j] |= kLockBit;
            else group.sourceStatuses[j] &= ~kLockBit;
            return;
        }
    }
}

// Reserves a source by locking its status, which keeps playSound from choosing it until
// _soundSourcePreRelease unlocks it. Since the result is autoreleased, a caller that wants to keep
// it has to retain it.
GSSoundSource* GSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(GS_NO_SOURCE)) return nullptr;
    auto* soundSource = new GSSoundSource(_sources[sourceIndex].sourceId, sourceIndex, this);
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(soundSource, soundId)) {
        // Releasing it unlocks the source again.
        soundSource->release();
        return nullptr;
    }
    // The source still has the settings of whatever used it last, such as looping, so all four are
    // put back to neutral values.
    soundSource->setPitch(1.0f);
    soundSource->setPan(0.0f);
    soundSource->setGain(1.0f);
    soundSource->setLooping(false);
    soundSource->autorelease();
    return soundSource;
}

// Checks the buffer before touching the source, so an id that is not loaded leaves the source
// playing as it was. The lock covers both the check and the use of the table, which a load on
// another thread could move.
bool GSSoundEngine::_soundSourceAttachToBuffer(GSSoundSource* soundSource, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!validateBufferId(soundId)) return false;
    ALuint source = soundSource->_sourceId;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) AudioDevice::stopSource(source);
    alGetError();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(_buffers[soundId].bufferId));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    _sources[soundSource->_sourceIndex].attachedBufferId = _buffers[soundId].bufferId;
    soundSource->_soundId = soundId;
    return true;
}

// From here on the group search may hand the source to another sound.
void GSSoundEngine::_soundSourcePreRelease(GSSoundSource* soundSource) { _lockSource(soundSource->_sourceIndex, false); }

}  // namespace ge
