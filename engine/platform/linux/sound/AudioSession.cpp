/*
 * Tracks the desktop's sound server and the game's own outputs, and turns their state into
 * interruptions of the players. News from either arrives through postFollowSystem(), which moves
 * it to the main thread, where followSystem() compares the present state with the last one and
 * calls beginInterruption() or endInterruption() on a change. s_sessionMutex guards the instance
 * and the starting and stopping of the following, _mutex guards the fields; where both are needed,
 * s_sessionMutex is taken first. Delegates and players are called with neither held, since they
 * may call back into the session.
 */
#include "platform/linux/sound/AudioSession.h"

#include <algorithm>
#include <mutex>

#include "base/Log.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/openal/AudioPlayer.h"
#include "platform/linux/app/RunLoop.h"
#include "platform/linux/sound/RealtimeHandOff.h"
#include "platform/linux/sound/server/SoundServerConnection.h"
#include "platform/linux/sound/server/SoundServerMonitor.h"

namespace ge {

const char* const AudioSession::CATEGORY_AMBIENT = "ambient";
const char* const AudioSession::CATEGORY_SOLO_AMBIENT = "solo_ambient";
const char* const AudioSession::CATEGORY_PLAYBACK = "playback";
const char* const AudioSession::CATEGORY_PLAY_AND_RECORD = "play_and_record";

namespace {
std::mutex s_sessionMutex;
// Once made, the session is not deleted, so a pointer to it stays valid after the lock is released
// and after shutdown().
AudioSession* s_session = nullptr;
}  // namespace

AudioSession* AudioSession::getInstance() {
    std::lock_guard<std::mutex> lock(s_sessionMutex);
    if (!s_session) s_session = new AudioSession();
    // Runs on each call, which is how the session starts following again after a shutdown(); while
    // it follows already, this returns at once.
    s_session->follow();
    return s_session;
}

AudioSession* AudioSession::getInstanceIfCreated() {
    std::lock_guard<std::mutex> lock(s_sessionMutex);
    return s_session;
}

// The class lock is held to the end, so a getInstance() on another thread waits and then starts
// following afresh. News already posted does no harm: followSystem() finds _following false and
// returns. The outputs and the connection are ended even when no session was made.
void AudioSession::shutdown() {
    std::lock_guard<std::mutex> classLock(s_sessionMutex);
    AudioDevice::setOutputListener(nullptr);
    if (s_session) {
        std::unique_ptr<SoundServerMonitor> server;
        {
            std::lock_guard<std::mutex> lock(s_session->_mutex);
            s_session->_following = false;
            // Taken out under the lock but destroyed after it, so the monitor's teardown does not
            // run while _mutex is held.
            server.swap(s_session->_server);
        }
        server.reset();
    }
    AudioDevice::endOutputs();
    SoundServerConnection::shutdown();
    // What the sound threads handed over is done before the run loop goes.
    flushHandOff();
}

const char* AudioSession::mediaRole(const std::string& category) {
    // Compares the text, so any unknown or empty category gets "music".
    return category == CATEGORY_PLAY_AND_RECORD ? "phone" : "music";
}

void AudioSession::postFollowSystem() {
    // To the session as it is then: news never starts it following again.
    RunLoop::postToMain([] {
        AudioSession* session = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_sessionMutex);
            session = s_session;
        }
        // Called after the class lock is released: a delegate told from here may call
        // getInstance(), which would deadlock on a lock this thread still held.
        if (session) session->followSystem();
    });
}

void AudioSession::follow() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_following) return;
        // Set before connecting. What was known of an earlier server is forgotten along with it,
        // so the delegate hears of the first answer again.
        _following = true;
        _systemInterrupted = false;
        _otherAudioKnown = false;
        _absenceKnown = false;
    }
    std::string problem;
    // News may be posted before _server is stored below. The posted task needs the class lock,
    // which the caller holds until follow() is done, so it finds the new monitor in place.
    std::unique_ptr<SoundServerMonitor> server = SoundServerMonitor::connect(postFollowSystem, &problem);
    if (!problem.empty())
        log("audio session: no sound server (%s); other audio goes unseen and the route is the output device until "
            "one answers",
            problem.c_str());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _server = std::move(server);
    }
    AudioDevice::setOutputListener(postFollowSystem);
}

// Also false while the answer is still unknown; otherAudio() tells the two apart.
bool AudioSession::isOtherAudioPlaying() const { return otherAudio().playing; }

AudioSession::OtherAudio AudioSession::otherAudio() const {
    std::lock_guard<std::mutex> lock(_mutex);
    OtherAudio answer;
    // Without libpulse there is no server to read.
    if (!_server) {
        answer.answered = true;
        return answer;
    }
    // One copy of the state serves all three fields, so they agree. Before the first answer all
    // are false; a server known to be absent sets answered alone; a connected one sets read and
    // answered, and playing as it reports.
    const SoundServerState state = _server->state();
    answer.read = state.connected;
    answer.playing = state.connected && state.otherAudioPlaying;
    answer.answered = state.connected || state.absent;
    return answer;
}

bool AudioSession::setCategory(const std::string& category) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _category = category;
    }
    // Called after _mutex is released, so the session's lock is not held during a call into the
    // device code.
    AudioDevice::setMediaRole(mediaRole(category));
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lock(_mutex);
    _active = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
    std::lock_guard<std::mutex> lock(_mutex);
    // A bare pointer that the session does not own. It is fetched under the lock but called after
    // it, so a delegate has to be unset before it is destroyed, and on the main thread, where the
    // calls run.
    _delegate = delegate;
}

AudioSessionDelegate* AudioSession::delegate() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _delegate;
}

bool AudioSession::systemInterrupted() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _systemInterrupted;
}

std::string AudioSession::currentRoute() const {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_server) {
            SoundServerState state = _server->state();
            // A connected server's empty route is returned as it is; the device name stands in
            // only without a connection.
            if (state.connected) return state.route;
        }
    }
    return AudioDevice::openDeviceName();
}

void AudioSession::followSystem() {
    const bool held = AudioDevice::outputsHeld();
    const bool outputLost = !AudioDevice::outputsConnected();
    // Either cause is enough, and both must be over for the end. If the output vanishes while the
    // sound is held back, interrupt stays true and no second interruption begins.
    const bool interrupt = held || outputLost;
    bool learned = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_following) return;
        const SoundServerState state = _server ? _server->state() : SoundServerState();
        if (!_otherAudioKnown && state.connected) _otherAudioKnown = learned = true;
        // Absence is news only before the first connection. A server that is absent at first and
        // then connects makes two calls to otherAudioLearned(); one that drops out later makes
        // none.
        if (!_otherAudioKnown && !_absenceKnown && state.absent) _absenceKnown = learned = true;
    }
    if (learned) {
        if (AudioSessionDelegate* d = delegate()) d->otherAudioLearned();
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Checked again because the lock was released and the delegate may have run in between, so
        // the following may have stopped. An unchanged state ends here, which keeps begin and end
        // in pairs.
        if (!_following || interrupt == _systemInterrupted) return;
        _systemInterrupted = interrupt;
    }
    if (interrupt) {
        log("audio session: interrupted (%s)",
            outputLost ? "the sound output is gone" : "the sound server holds the game's sound back");
        beginInterruption();
    } else {
        log("audio session: the interruption is over");
        endInterruption();
    }
}

bool AudioSession::hasPlayer(AudioPlayer* player) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Compares addresses without touching the player, so it may be asked about one already
    // destroyed. The answer holds after the lock is released only while no other thread removes
    // players.
    return std::find(_players.begin(), _players.end(), player) != _players.end();
}

void AudioSession::beginInterruption() {
    if (AudioSessionDelegate* d = delegate()) d->beginInterruption();
    std::vector<AudioPlayer*> players;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Walks a copy, since a callback may add or remove players; hasPlayer() comes first in the
        // loop so that a removed one is not dereferenced.
        players = _players;
    }
    for (AudioPlayer* player : players) {
        if (!hasPlayer(player) || !player->isPlaying()) continue;
        player->pause();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before its delegate is told, so a player destroyed in that call is taken
            // off this list by removePlayer(). Players that were not playing are not recorded and
            // hear nothing at the end.
            _interrupted.push_back(player);
        }
        if (AudioPlayerDelegate* d = player->delegate()) d->audioPlayerBeginInterruption(player);
    }
}

void AudioSession::endInterruption() {
    if (AudioSessionDelegate* d = delegate()) d->endInterruption();
    std::vector<AudioPlayer*> interrupted;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapping empties the list, so a second end without a new begin tells no player. Nothing
        // here resumes playback: a paused player without a delegate stays paused.
        interrupted.swap(_interrupted);
    }
    for (AudioPlayer* player : interrupted) {
        // A player may have gone while an earlier one was being told.
        if (!hasPlayer(player)) continue;
        if (AudioPlayerDelegate* d = player->delegate()) d->audioPlayerEndInterruption(player);
    }
}

void AudioSession::addPlayer(AudioPlayer* player) {
    std::lock_guard<std::mutex> lock(_mutex);
    _players.push_back(player);
}

void AudioSession::removePlayer(AudioPlayer* player) {
    std::lock_guard<std::mutex> lock(_mutex);
    _players.erase(std::remove(_players.begin(), _players.end(), player), _players.end());
    // Both lists must drop the player, or endInterruption() would go on holding a pointer to one
    // that is gone.
    _interrupted.erase(std::remove(_interrupted.begin(), _interrupted.end(), player), _interrupted.end());
}

}  // namespace ge
