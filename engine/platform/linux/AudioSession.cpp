/*
 * Turns news about the desktop's sound into interruptions of the game's audio players. The sound
 * server monitor and the output devices report changes through postFollowSystem, which queues
 * followSystem on the main thread; that reads the present state afresh and, when it has changed,
 * begins or ends an interruption. The single session is made on first use and never deleted, so
 * queued news still finds an object after shutdown.
 */
#include "platform/linux/AudioSession.h"

#include <algorithm>
#include <mutex>

#include "base/Log.h"
#include "platform/linux/AudioDevice.h"
#include "platform/linux/AudioPlayer.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/SoundServerConnection.h"
#include "platform/linux/SoundServerMonitor.h"

namespace ge {

const char* const AudioSession::CATEGORY_AMBIENT = "ambient";
const char* const AudioSession::CATEGORY_SOLO_AMBIENT = "solo_ambient";
const char* const AudioSession::CATEGORY_PLAYBACK = "playback";
const char* const AudioSession::CATEGORY_PLAY_AND_RECORD = "play_and_record";

namespace {
std::mutex s_mutex;
AudioSession* s_session = nullptr;
}  // namespace

AudioSession* AudioSession::getInstance() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_session) s_session = new AudioSession();
    return s_session;
}

void AudioSession::shutdown() {
    AudioSession* session = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        session = s_session;
    }
    // The listener goes before the outputs are ended, so that ending them does not come back as
    // news of a lost output.
    AudioDevice::setOutputListener(nullptr);
    if (session) {
        session->_ended = true;
        session->_server.reset();
    }
    AudioDevice::endOutputs();
    SoundServerConnection::shutdown();
}

const char* AudioSession::mediaRole(const std::string& category) {
    return category == CATEGORY_PLAY_AND_RECORD ? "phone" : "music";
}

void AudioSession::postFollowSystem() {
    RunLoop::postToMain([] { AudioSession::getInstance()->followSystem(); });
}

AudioSession::AudioSession() {
    std::string error;
    // Runs under s_mutex, held by getInstance, so the callback must not ask for the session
    // directly; it posts a task that does.
    _server = SoundServerMonitor::connect(postFollowSystem, &error);
    if (!_server)
        log("audio session: no sound server (%s); other audio goes unseen and the route is the output device",
            error.c_str());
    AudioDevice::setOutputListener(postFollowSystem);
}

bool AudioSession::isOtherAudioPlaying() const {
    if (!_server) return false;
    SoundServerState state = _server->state();
    return state.connected && state.otherAudioPlaying;
}

bool AudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    _active = active;
    return true;
}

std::string AudioSession::currentRoute() const {
    if (_server) {
        SoundServerState state = _server->state();
        // A connected server's answer stands even when it is empty; the device name serves a
        // missing or lost connection.
        if (state.connected) return state.route;
    }
    return AudioDevice::openDeviceName();
}

void AudioSession::followSystem() {
    if (_ended) return;
    const bool held = AudioDevice::outputsHeld();
    const bool outputLost = !AudioDevice::outputsConnected();
    // Either cause is enough, and only a change counts: held, then held and lost, then lost alone
    // is one interruption, which ends when both are false.
    const bool interrupt = held || outputLost;
    if (interrupt == _systemInterrupted) return;
    _systemInterrupted = interrupt;
    if (interrupt) {
        log("audio session: interrupted (%s)",
            outputLost ? "the sound output is gone" : "the sound server holds the game's sound back");
        beginInterruption();
    } else {
        log("audio session: the interruption is over");
        endInterruption();
    }
}

void AudioSession::beginInterruption() {
    if (_delegate) _delegate->beginInterruption();
    // A copy, because a delegate may add or remove players during the loop; the search below skips
    // those removed.
    std::vector<AudioPlayer*> players = _players;
    for (AudioPlayer* player : players) {
        if (std::find(_players.begin(), _players.end(), player) == _players.end()) continue;
        if (!player->isPlaying()) continue;
        player->pause();
        // Noted before its delegate is told, so a player removed during that call leaves this list
        // too.
        _interrupted.push_back(player);
        if (AudioPlayerDelegate* d = player->delegate()) d->audioPlayerBeginInterruption(player);
    }
}

void AudioSession::endInterruption() {
    if (_delegate) _delegate->endInterruption();
    std::vector<AudioPlayer*> interrupted;
    // The swap empties the member first, so an interruption begun from a delegate collects its own
    // players. No player is restarted here; that is left to the delegates.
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
