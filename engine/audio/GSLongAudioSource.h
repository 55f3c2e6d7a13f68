#pragma once
// One long sound (the background music, or a second channel) played by a
// streaming platform player rather than from a buffer. Loading the file that
// is already loaded only moves it back to the start.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/GSAudioProtocols.h"
#include "platform/linux/sound/openal/AudioPlayer.h"

namespace ge {

class GSLongAudioSource;

class GSLongAudioSourceDelegate {
public:
    virtual ~GSLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(GSLongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(GSLongAudioSource*) {}
};

class GSLongAudioSource : public GSAudioInterruptProtocol, public AudioPlayerDelegate {
public:
    static constexpr int kLAS_Init = 0;
    static constexpr int kLAS_Loaded = 1;

    GSLongAudioSource();
    ~GSLongAudioSource() override;

    // A file that cannot be opened leaves the source loaded without a working
    // player: later plays are silent.
    void load(const std::string& filePath);

    void play();
    void stop();
    void pause();
    // Back to the start, and playing.
    void rewind();
    // Nothing after a stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    // -1 loops for ever, 0 plays once.
    std::int64_t numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(std::int64_t loops);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    // Disabling leaves the player paused at the start.
    void setEnabled(bool enabled) override;

    AudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    GSLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(GSLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool stopped() const { return stopped_; }
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }
    int state() const { return state_; }

    // The player's calls.
    void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AudioPlayer* player) override;
    void audioPlayerEndInterruption(AudioPlayer* player) override;

private:
    std::unique_ptr<AudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    std::int64_t numberOfLoops_ = 0;
    float _volume = 1.0f;
    GSLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0.0;
    int state_ = kLAS_Init;
};

}  // namespace ge
