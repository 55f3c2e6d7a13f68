/*
 * Plays a movie from the main thread by computing its position from the engine clock and asking
 * the decoder, once a frame, for the picture due there. play only marks a start as pending;
 * tryStart sets the clock running when the decoder has enough ahead, and update tries again each
 * frame until then. What observers are told goes through functions queued on the scheduler, so the
 * player's state may have moved on by the time they hear of it.
 */
#include "platform/linux/movie/MoviePlayer.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Services.h"
#include "platform/linux/movie/MovieAudioOutput.h"
#include "platform/linux/movie/MovieDecoder.h"
#include "platform/linux/movie/MovieView.h"
#include "platform/linux/app/NotificationCenter.h"
#include "platform/linux/app/PlatformApplication.h"

namespace ge {

namespace {

// However still the clock stands, a decoder that gives nothing for this long
// is given up on for the frame.
constexpr auto kLongestWait = std::chrono::seconds(10);
// One wait lasts no longer than this, so that awaitDecoder soon notices a clock that has moved.
constexpr auto kWaitStep = std::chrono::milliseconds(1);

// When the clock cannot be read the last value is returned again, so time stands still instead of
// jumping to 0. A reading of 2 seconds and 500000 microseconds gives 2500000.
int64_t clockMicros() {
    static int64_t last = 0;
    ClockTime now;
    if (Clock::now(now)) last = static_cast<int64_t>(now.seconds) * 1000000 + now.microseconds;
    return last;
}

bool isWebURL(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return url.find("://") == scheme.size() && (scheme == "http" || scheme == "https");
}

}  // namespace

MoviePlayer* MoviePlayer::create(const std::string& content, MovieSourceType type) {
    auto* player = new MoviePlayer(content, type);
    player->autorelease();
    return player;
}

MoviePlayer::MoviePlayer(const std::string& content, MovieSourceType type) : _content(content), _sourceType(type) {
    const bool network = type == MovieSourceType::STREAMING;
    if (content.empty()) {
        _refusal = "no movie was named";
    } else if (network && !isWebURL(content)) {
        _refusal = "only http and https URLs play";
    } else {
        _audio = MovieAudioOutput::create();
        _decoder = std::make_unique<MovieDecoder>(content, network, _audio);
    }
    _view = MovieView::create(this);
    _scheduler = Services::getInstance()->getScheduler();
    if (_scheduler) {
        // Retained because the destructor must still reach it to unschedule the update, whose
        // function holds a bare `this`.
        _scheduler->retain();
        _scheduler->schedulePerFrame([this](float) { update(); }, this, 0, false);
    }
    NotificationCenter::getInstance()->addObserver(this, PlatformApplication::kDidEnterBackgroundNotification, [this] {
        if (_state == MoviePlaybackState::PLAYING) pause();
    });
}

MoviePlayer::~MoviePlayer() {
    NotificationCenter::getInstance()->removeObserver(this);
    if (_scheduler) {
        _scheduler->unscheduleUpdate(this);
        _scheduler->release();
    }
    // The view is reference counted and can outlive the player, so its pointer back is cleared
    // here.
    if (_view) _view->playerGone();
    // The decoder thread is joined before the sound output it feeds goes.
    _decoder.reset();
    _audio.reset();
}

PlatformView* MoviePlayer::view() const { return _view.get(); }

bool MoviePlayer::failed() const { return !_decoder || _decoder->status() == MovieDecoder::Status::FAILED; }

std::string MoviePlayer::failureText() const { return _decoder ? _decoder->failure() : _refusal; }

// With a base of 3000000, a start at 10000000 and the clock now at 10500000, the position is
// 3500000. While the clock does not run it is the base alone.
int64_t MoviePlayer::position() const { return _running ? _base + (clockMicros() - _startedAt) : _base; }

// True as soon as `ready` holds; false once the engine clock has moved since the call, or after
// kLongestWait of real time. Callers therefore have to test the condition again afterwards.
// `ready` can run many times, and without a decoder it runs once.
template <class Ready>
bool MoviePlayer::awaitDecoder(Ready ready) {
    if (!_decoder) return ready();
    const int64_t asked = clockMicros();
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // Read before `ready` is tested: progress made between the test and the wait then differs
        // from `seen`, and the wait ends at once instead of missing it.
        const uint64_t seen = _decoder->progress();
        if (ready()) return true;
        if (clockMicros() != asked) return false;
        if (std::chrono::steady_clock::now() - started > kLongestWait) {
            if (!_loggedStall) log("MoviePlayer: the decoder of %s makes no progress", _content.c_str());
            _loggedStall = true;
            return false;
        }
        _decoder->waitForProgress(seen, kWaitStep);
    }
}

void MoviePlayer::seekDecoder(int64_t time) {
    if (_decoder) _decoder->seek(time);
}

void MoviePlayer::play() {
    if (_state == MoviePlaybackState::PLAYING) return;
    if (_state == MoviePlaybackState::STOPPED) {
        _endReported = false;
        // Only a movie that played to its end is sent back here. stop has already gone back to 0,
        // and a time set while stopped clears _atEnd so that playback begins there.
        if (_atEnd) {
            _atEnd = false;
            _base = 0;
            seekDecoder(0);
        }
    }
    _state = MoviePlaybackState::PLAYING;
    _startPending = true;
    tryStart();
}

void MoviePlayer::tryStart() {
    // failed() has to come first: it is also true without a decoder, which keeps prerolled() from
    // being called on null.
    awaitDecoder([this] { return failed() || _decoder->prerolled(); });
    if (failed()) {
        _startPending = false;
        reportEnd(MovieFinishReason::PLAYBACK_ERROR);
        return;
    }
    if (!_decoder->prerolled()) return;  // the next update tries again
    _startPending = false;
    _running = true;
    // The clock counts from here and not from play, so time spent waiting for the decoder skips
    // nothing of the movie.
    _startedAt = clockMicros();
    if (_audio) _audio->setPlaying(true);
    postStateChange(MoviePlaybackState::PLAYING);
}

void MoviePlayer::pause() {
    // A movie whose end is being reported has nothing left to pause.
    if (_state != MoviePlaybackState::PLAYING || _endReported) return;
    // Must come before _running is cleared, or position() would give the old base and the time
    // played since the start would be lost.
    _base = position();
    _running = false;
    _startPending = false;
    if (_audio) _audio->setPlaying(false);
    _state = MoviePlaybackState::PAUSED;
    postStateChange(MoviePlaybackState::PAUSED);
}

void MoviePlayer::stop() {
    if (_state == MoviePlaybackState::STOPPED) return;
    _running = false;
    _startPending = false;
    if (_audio) _audio->setPlaying(false);
    _base = 0;
    _atEnd = false;
    seekDecoder(0);
    _state = MoviePlaybackState::STOPPED;
    postStateChange(MoviePlaybackState::STOPPED);
}

double MoviePlayer::currentPlaybackTime() const { return static_cast<double>(position()) / 1e6; }

void MoviePlayer::setCurrentPlaybackTime(double seconds) {
    // Negative times become 0, and times past a known length are cut to it: 7.5 seconds in a movie
    // of 5000000 microseconds gives 5000000. A length still unknown reads 0 and cuts nothing.
    int64_t time = seconds > 0 ? static_cast<int64_t>(seconds * 1e6) : 0;
    if (const int64_t length = _decoder ? _decoder->duration() : 0; length > 0) time = std::min(time, length);
    _base = time;
    // Without a new start the time already played would be added on top of the new base.
    if (_running) _startedAt = clockMicros();
    _atEnd = false;
    seekDecoder(time);
}

double MoviePlayer::duration() const { return _decoder ? static_cast<double>(_decoder->duration()) / 1e6 : 0.0; }

void MoviePlayer::setFullscreen(bool fullscreen, bool /*animated: there is nothing to animate here*/) {
    _fullscreen = fullscreen;
}

void MoviePlayer::addObserver(MoviePlayerObserver* observer) {
    if (observer && std::find(_observers.begin(), _observers.end(), observer) == _observers.end()) {
        _observers.push_back(observer);
    }
}

void MoviePlayer::removeObserver(MoviePlayerObserver* observer) {
    _observers.erase(std::remove(_observers.begin(), _observers.end(), observer), _observers.end());
}

void MoviePlayer::update() {
    // Tried before the picture is taken, so a start that succeeds is followed by its picture in
    // the same frame.
    if (_state == MoviePlaybackState::PLAYING && _startPending) tryStart();
    // The sound keeps to the clock while its stream is on its way.
    if (_running && _audio) _audio->followClock(position());
    if (!_decoder) return;
    awaitDecoder([this] { return _decoder->status() != MovieDecoder::Status::OPENING; });
    if (_decoder->status() != MovieDecoder::Status::READY) return;
    // Also reached while paused or stopped, so a seek made then still brings up its picture. One
    // reading serves both the picture and the test for the end.
    const int64_t now = position();
    if (_decoder->hasPictures()) showPictureDue(now);
    if (_running && _decoder->finished() && now >= _decoder->endTime()) reportEnd(MovieFinishReason::PLAYBACK_ENDED);
}

void MoviePlayer::showPictureDue(int64_t now) {
    MoviePicture next;
    auto take = [&](bool bestEffort) { return _decoder->takeDue(now, bestEffort, next, _picturesDropped); };
    MovieDecoder::Due due = take(false);
    if (due == MovieDecoder::Due::PENDING) {
        // The test itself takes the picture and stores the result in `due`, so a successful wait
        // needs no second take. If the wait gave up, the best effort below settles for the latest
        // queued picture that is due.
        awaitDecoder([&] { return (due = take(false)) != MovieDecoder::Due::PENDING; });
        if (due == MovieDecoder::Due::PENDING) due = take(true);
    }
    if (due == MovieDecoder::Due::NEW) {
        // A picture lasting from 40000 to 80000 that is first taken at 90000 counts as late.
        if (next.end <= now) ++_picturesLate;
        if (_picture) _decoder->recycle(std::move(_picture->rgba));
        _picture = std::make_unique<MoviePicture>(std::move(next));
        ++_pictureSerial;
        ++_picturesShown;
    }
}

void MoviePlayer::reportEnd(MovieFinishReason reason) {
    // update finds the end again each frame until the queued function has run; this flag keeps it
    // from being reported more than once. play clears it when it starts from STOPPED.
    if (_endReported) return;
    _endReported = true;
    if (reason == MovieFinishReason::PLAYBACK_ERROR) {
        log("MoviePlayer: %s cannot be played (%s)", _content.c_str(), failureText().c_str());
    }
    post([reason](MoviePlayer* player) {
        player->notifyObservers([&](MoviePlayerObserver* o) { o->moviePlaybackDidFinish(player, reason); });
        player->afterFinish();
    });
}

void MoviePlayer::afterFinish() {
    if (_state == MoviePlaybackState::STOPPED) return;  // stopped meanwhile
    // The clock runs on between noticing the end and this call, so the position is cut back:
    // 5016000 in a movie ending at 5000000 becomes 5000000. It must be read while _running is
    // still set.
    _base = std::min(position(), _decoder ? _decoder->endTime() : 0);
    _running = false;
    _startPending = false;
    _atEnd = true;
    if (_audio) _audio->setPlaying(false);
    _state = MoviePlaybackState::STOPPED;
}

void MoviePlayer::post(std::function<void(MoviePlayer*)> deliver) {
    if (!_scheduler) return;
    std::weak_ptr<char> alive = _alive;
    MoviePlayer* player = this;
    // The queued function holds only a weak pointer and a bare one, so it does not prolong the
    // player's life. Once it runs, `keep` holds a reference, and an observer that releases the
    // player cannot destroy it in the middle of the delivery.
    _scheduler->performFunctionInMainThread([alive, player, deliver = std::move(deliver)] {
        if (alive.expired()) return;
        RefPtr<MoviePlayer> keep(player);
        deliver(player);
    });
}

void MoviePlayer::postStateChange(MoviePlaybackState state) {
    post([state](MoviePlayer* player) {
        player->notifyObservers([&](MoviePlayerObserver* o) { o->moviePlaybackStateDidChange(player, state); });
    });
}

void MoviePlayer::notifyObservers(const std::function<void(MoviePlayerObserver*)>& call) {
    // A copy, because observers may add or remove others during the calls, which would invalidate
    // iterators into _observers. One added meanwhile is not called in this round.
    const std::vector<MoviePlayerObserver*> observers = _observers;
    for (MoviePlayerObserver* observer : observers) {
        // One observer's handling may remove another.
        if (std::find(_observers.begin(), _observers.end(), observer) != _observers.end()) call(observer);
    }
}

}  // namespace ge
