/*
 * Wraps one streaming player and keeps the volume, loop count and mute beside it, so they outlive
 * the player when another file replaces it. load() builds the player and applies those settings;
 * the transport calls update the paused and stopped flags and reach the player if there is one.
 * The player reports back here, and the end of playback is passed on to the delegate.
 */
#include "audio/GSLongAudioSource.h"

#include "audio/GSAudioManager.h"
#include "audio/GSUtilities.h"
#include "base/Log.h"

namespace ge {

GSLongAudioSource::GSLongAudioSource() = default;

GSLongAudioSource::~GSLongAudioSource() = default;

void GSLongAudioSource::load(const std::string& filePath) {
    // A path that failed to open counts as loaded too, so asking for it again does not try a
    // second time.
    if (state_ == kLAS_Loaded && filePath == audioSourceFilePath_) {
        if (audioSourcePlayer_) {
            audioSourcePlayer_->pause();
            audioSourcePlayer_->setCurrentTime(0.0);
        }
    } else {
        audioSourcePlayer_.reset();
        audioSourceFilePath_ = filePath;
        std::string error;
        audioSourcePlayer_ = AudioPlayer::create(GSUtilities::fullPathFromRelativePath(filePath), &error);
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        } else {
            log("audio: %s will not play (%s)", filePath.c_str(), error.c_str());
        }
    }
    // Values set before the first load were only stored; here they reach the player.
    if (audioSourcePlayer_) {
        // A muted source stays silent whatever it loads.
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : _volume);
        audioSourcePlayer_->setNumberOfLoops(static_cast<long>(numberOfLoops_));
    }
    state_ = kLAS_Loaded;
}

void GSLongAudioSource::play() {
    // A refused play leaves the flags alone, so an earlier stop still blocks resume().
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void GSLongAudioSource::stop() {
    paused_ = false;
    stopped_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void GSLongAudioSource::pause() {
    paused_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void GSLongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setCurrentTime(0.0);
        audioSourcePlayer_->play();
    }
    stopped_ = false;
}

void GSLongAudioSource::resume() {
    if (stopped_) return;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool GSLongAudioSource::isPlaying() const {
    return state_ == kLAS_Loaded && audioSourcePlayer_ && audioSourcePlayer_->isPlaying();
}

void GSLongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted the volume is only stored: after setVolume(0.5) the player stays at 0 until
    // setMute(false) hands it 0.5.
    if (state_ == kLAS_Loaded && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(volume);
}

void GSLongAudioSource::setNumberOfLoops(std::int64_t loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(static_cast<long>(loops));
    numberOfLoops_ = loops;
}

void GSLongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    // Muting leaves playback running, so the position moves on in silence.
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(mute ? 0.0f : _volume);
    mute_ = mute;
}

void GSLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again starts nothing; play() has to be called.
    if (!enabled && audioSourcePlayer_) {
        audioSourcePlayer_->pause();
        audioSourcePlayer_->setCurrentTime(0.0);
    }
}

void GSLongAudioSource::audioPlayerDidFinishPlaying(AudioPlayer*, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void GSLongAudioSource::audioPlayerBeginInterruption(AudioPlayer*) {}

void GSLongAudioSource::audioPlayerEndInterruption(AudioPlayer* player) {
    // Music stays quiet while the manager says it will not play; the manager
    // is not created for this.
    if (backgroundMusic_ && GSAudioManager::sharedManagerState() == GSAudioManager::kAMStateInitialised &&
        !GSAudioManager::sharedManager()->willPlayBackgroundMusic())
        return;
    // Sources not marked as background music get here whatever the manager's choice.
    player->play();
}

}  // namespace ge
