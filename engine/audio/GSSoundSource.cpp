/*
 * Wraps one OpenAL source: the property calls go straight to AL, the transport calls go through
 * AudioDevice, and buffer work is passed to the engine. After the AL work, record() reads the
 * error state into lastError_, which also decides the result of the transport calls. While muted,
 * gain lives in _preMuteGain instead of the source, so getter and setter keep working without
 * making sound.
 */
#include "audio/GSSoundSource.h"

#include "audio/GSSoundEngine.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/app/NotificationCenter.h"

namespace ge {

GSSoundSource::GSSoundSource(ALuint sourceId, int sourceIndex, GSSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
    // Reading the error clears it, so a leftover from earlier AL work isn't taken for a failure of
    // the gain query below.
    alGetError();
    alGetSourcef(_sourceId, AL_GAIN, &_preMuteGain);
    record();
}

GSSoundSource::~GSSoundSource() { _engine->_soundSourcePreRelease(this); }

bool GSSoundSource::record() {
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

float GSSoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    record();
    return value;
}

void GSSoundSource::setPitch(float pitch) {
    alSourcef(_sourceId, AL_PITCH, pitch);
    record();
}

float GSSoundSource::gain() {
    if (mute_) return _preMuteGain;
    // The starting value is what the caller gets if the query fails, since AL then leaves the
    // variable unwritten.
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    record();
    return value;
}

void GSSoundSource::setGain(float gain) {
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    record();
}

float GSSoundSource::pan() {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    record();
    return x;
}

void GSSoundSource::setPan(float pan) {
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    record();
}

bool GSSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    record();
    return value == AL_TRUE;
}

void GSSoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    record();
}

bool GSSoundSource::isPlaying() {
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    record();
    // A paused source counts as not playing, just like a stopped one.
    return state == AL_PLAYING;
}

bool GSSoundSource::play() {
    // A disabled source fails here without touching AL, so lastError_ keeps its earlier value.
    if (!enabled_) return false;
    alGetError();
    AudioDevice::playSource(_sourceId);
    if (record()) return true;
    // The notification goes out only when the failure comes with no current context; other errors
    // are just kept in lastError_.
    if (!AudioDevice::currentContext()) NotificationCenter::getInstance()->postNotification(kCDN_BadAlContext);
    return false;
}

bool GSSoundSource::pause() {
    alGetError();
    AudioDevice::pauseSource(_sourceId);
    return record();
}

bool GSSoundSource::stop() {
    alGetError();
    AudioDevice::stopSource(_sourceId);
    return record();
}

bool GSSoundSource::rewind() {
    alGetError();
    AudioDevice::rewindSource(_sourceId);
    return record();
}

// The engine is a friend and does the attaching; _soundId starts at -1 and nothing in this class
// changes it.
void GSSoundSource::setSoundId(int soundId) { _engine->_soundSourceAttachToBuffer(this, soundId); }

float GSSoundSource::durationInSeconds() const { return _engine->bufferDurationInSeconds(_soundId); }

void GSSoundSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // The flag is set last because gain() and setGain() must still reach the source here; set
        // first, the source would keep sounding. For example, muting at 0.8 stores 0.8 and writes
        // 0; setGain(0.5) then only replaces the stored value, and unmuting writes 0.5.
        _preMuteGain = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        // Cleared first, otherwise setGain would only store the value and the source would stay at
        // 0.
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void GSSoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling stops the sound; enabling again doesn't restart it.
    if (!enabled) stop();
}

}  // namespace ge
