#include "platform/linux/AudioSession.h"

#include <algorithm>

#include "platform/linux/AudioDevice.h"
#include "platform/linux/AudioPlayer.h"

namespace ge {

const char* const AudioSession::CATEGORY_AMBIENT = "ambient";
const char* const AudioSession::CATEGORY_SOLO_AMBIENT = "solo_ambient";
const char* const AudioSession::CATEGORY_PLAYBACK = "playback";
const char* const AudioSession::CATEGORY_PLAY_AND_RECORD = "play_and_record";

AudioSession* AudioSession::getInstance() {
    static AudioSession* session = new AudioSession();
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    _active = active;
    return true;
}

std::string AudioSession::currentRoute() const { return AudioDevice::openDeviceName(); }

void AudioSession::beginInterruption() {
    if (_delegate) _delegate->beginInterruption();
    std::vector<AudioPlayer*> players = _players;
    for (AudioPlayer* player : players) {
        if (std::find(_players.begin(), _players.end(), player) == _players.end()) continue;
        if (!player->isPlaying()) continue;
        player->pause();
        _interrupted.push_back(player);
        if (AudioPlayerDelegate* d = player->delegate()) d->audioPlayerBeginInterruption(player);
    }
}

void AudioSession::endInterruption() {
    if (_delegate) _delegate->endInterruption();
    std::vector<AudioPlayer*> interrupted;
    interrupted.swap(_interrupted);
    for (AudioPlayer* player : interrupted) {
        // A player may have gone while an earlier one was being told.
        if (std::find(_players.begin(), _players.end(), player) == _players.end()) continue;
        if (AudioPlayerDelegate* d = player->delegate()) d->audioPlayerEndInterruption(player);
    }
}

void AudioSession::addPlayer(AudioPlayer* player) { _players.push_back(player); }

void AudioSession::removePlayer(AudioPlayer* player) {
    _players.erase(std::remove(_players.begin(), _players.end(), player), _players.end());
    _interrupted.erase(std::remove(_interrupted.begin(), _interrupted.end(), player), _interrupted.end());
}

}  // namespace ge
