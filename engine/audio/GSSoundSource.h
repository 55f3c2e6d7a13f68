#pragma once
// One engine source reserved for one caller: plays never take it while this
// object lives. Made by GSSoundEngine::soundSourceForSound; the engine must
// outlive it.
#include <AL/al.h>

#include "audio/GSAudioProtocols.h"

namespace ge {

class GSSoundEngine;

class GSSoundSource : public GSAudioInterruptProtocol, public GSAudioTransportProtocol {
public:
    GSSoundSource(ALuint sourceId, int sourceIndex, GSSoundEngine* engine);
    ~GSSoundSource() override;

    float pitch();
    void setPitch(float pitch);
    // While muted the setter only keeps the gain that unmuting restores, and
    // the getter answers it.
    float gain();
    void setGain(float gain);
    // The source's x position; y and z are 0.
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    // Attaches another loaded buffer; the buffer id attached.
    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    float durationInSeconds() const;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    ALenum lastError() const { return lastError_; }
    ALuint sourceId() const { return _sourceId; }

private:
    friend class GSSoundEngine;

    bool record();

    ALenum lastError_ = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    GSSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace ge
