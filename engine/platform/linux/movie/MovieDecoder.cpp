/*
 * Runs a movie's decoding on a thread of its own and keeps the decoded pictures in a bounded
 * queue. The thread loads the decoding module, opens the movie and then repeats step(), and the
 * media calls back here to offer pictures and report its state. A seek does not touch the media
 * directly: it raises _serial, and the thread notices the difference and repositions, while
 * results with an older serial are refused. _mutex guards what both sides share and is released
 * around the media's slow calls, which themselves call back into methods that lock it.
 */
#include "platform/linux/movie/MovieDecoder.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/linux/movie/MovieAudioOutput.h"
#include "platform/linux/movie/MovieMediaModule.h"

namespace ge {

namespace {

// Idle time is bounded because played sound buffers are taken back by step() and nothing wakes the
// thread for them.
constexpr auto kIdleWait = std::chrono::milliseconds(10);

}  // namespace

// At least two pictures: takeDue() leaves the last due one queued until a later one shows that it
// is the right choice. With room for one, that later picture could not arrive.
MovieDecoder::MovieDecoder(const std::string& location, bool network, std::shared_ptr<MovieAudioOutput> audio,
                           size_t capacity)
    : _audio(std::move(audio)), _capacity(std::max<size_t>(capacity, 2)) {
    // The thread gets its own copy of location, as the caller's string may be gone before it is
    // read.
    _thread = std::thread([this, location, network] { start(location, network); });
}

// Under the lock, either _media is there and its blocking read is interrupted, or start() has yet
// to store it and will see _quit. The join has to come before the members go, since the thread
// uses them.
MovieDecoder::~MovieDecoder() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
        if (_media) _media->interrupt();
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void MovieDecoder::start(const std::string& location, bool network) {
    std::string error;
    std::unique_ptr<MovieMedia> media;
    if (MovieMediaFactory factory = movieModule(error)) {
        // The sound's output opens here, off the caller's thread; without
        // one the sound is skipped.
        MovieSoundSink* sound = _audio && _audio->open() ? _audio.get() : nullptr;
        media.reset(factory(this, sound));
        if (!media) error = "out of memory";
    }
    bool opened = false;
    if (media) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // If the destructor was first, the media stays in the local pointer and is never
            // opened.
            if (!_quit) _media = std::move(media);
        }
        // Outside the lock, as opening may take long and calls note(). Just this thread sets
        // _media, so it can read it here without the lock.
        opened = _media && _media->open(location, network, error);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _status = opened ? Status::READY : Status::FAILED;
        _failure = error;
        if (opened) {
            _hasPictures = _media->hasPictures();
            _width = _media->width();
            _height = _media->height();
            _duration = _media->duration();
        }
        // Progress is counted under the lock and announced with it, so that waitForProgress()
        // misses no change.
        ++_progress;
        _changed.notify_all();
    }
    if (opened) run();
}

void MovieDecoder::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // Several seeks made during one step lead to a single seekTo(), with the last time and
        // serial.
        if (_media->serial() != _serial) {
            const int64_t time = _seekTime;
            const uint64_t serial = _serial;
            lock.unlock();
            _media->seekTo(time, serial);
            lock.lock();
            // Back to the top, since another seek or the end may have come while the lock was
            // released.
            continue;
        }
        lock.unlock();
        const bool worked = _media->step();
        lock.lock();
        // Checked again under the lock, so that a seek made during the step is served without a
        // rest.
        if (!worked && !_quit && _media->serial() == _serial) _wake.wait_for(lock, kIdleWait);
    }
}

MovieDecoder::Status MovieDecoder::status() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

std::string MovieDecoder::failure() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _failure;
}

bool MovieDecoder::hasPictures() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _hasPictures;
}

int MovieDecoder::width() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _width;
}

int MovieDecoder::height() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _height;
}

int64_t MovieDecoder::duration() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _duration;
}

bool MovieDecoder::finished() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished;
}

int64_t MovieDecoder::endTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _endTime;
}

bool MovieDecoder::prerolled() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // A failed movie counts as ready, so that whoever waits for the start is let go and can look
    // at the status.
    if (_status == Status::FAILED) return true;
    const bool picture = !_hasPictures || !_queue.empty() || _finished;
    return _status == Status::READY && picture && (_soundReady || _finished);
}

void MovieDecoder::seek(int64_t time) {
    uint64_t serial;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Raised under the same lock that empties the queue, so a picture from before the seek
        // cannot slip in afterwards: offerPicture() finds its serial stale.
        serial = ++_serial;
        _seekTime = std::max<int64_t>(0, time);
        _queue.clear();
        _finished = false;
        _soundReady = false;
        _endTime = 0;
        ++_progress;
    }
    if (_audio) _audio->flush(serial, std::max<int64_t>(0, time));
    _wake.notify_all();
}

// Gives the latest picture due at time and counts the earlier ones as dropped. With pictures at 0,
// 40000, 80000 and 120000 and a time of 100000, three are due: the one at 80000 is given out, two
// are dropped and the last stays.
MovieDecoder::Due MovieDecoder::takeDue(int64_t time, bool bestEffort, MoviePicture& out, int& dropped) {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t due = 0;  // pictures due: the last of them is shown
    while (due < _queue.size() && _queue[due].time <= time) ++due;
    if (due == 0) {
        // Pictures are queued but lie in the future, so the one on show remains right.
        if (!_queue.empty()) return Due::UNCHANGED;
        if (_finished || _status == Status::FAILED) return Due::NONE_LEFT;
        // The queue has run dry before the end. With bestEffort the old picture stays up;
        // otherwise the caller learns that one is still to come.
        return bestEffort ? Due::UNCHANGED : Due::PENDING;
    }
    if (due == _queue.size() && !_finished && !bestEffort) {
        // A picture not decoded yet may be due too: only the last queued one
        // can still be the one shown. The others make room for more.
        dropped += static_cast<int>(due - 1);
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(due - 1));
        if (due > 1) _wake.notify_all();
        return Due::PENDING;
    }
    out = std::move(_queue[due - 1]);
    dropped += static_cast<int>(due - 1);
    _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(due));
    _wake.notify_all();
    return Due::NEW;
}

void MovieDecoder::recycle(std::vector<uint8_t>&& pixels) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Two buffers are kept for sparePixels(); beyond that the pixels are left with the caller.
    if (_spare.size() < 2) _spare.push_back(std::move(pixels));
}

// The picture is moved from just when it is taken. On FULL it stays whole, so that the same one
// can be offered again.
MovieMediaHost::Offer MovieDecoder::offerPicture(uint64_t serial, MoviePicture& picture) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (serial != _serial) return Offer::STALE;
    if (_queue.size() >= _capacity) return Offer::FULL;
    _queue.push_back(std::move(picture));
    ++_progress;
    _changed.notify_all();
    return Offer::TAKEN;
}

std::vector<uint8_t> MovieDecoder::sparePixels() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<uint8_t> pixels;
    if (!_spare.empty()) {
        pixels = std::move(_spare.back());
        _spare.pop_back();
    }
    return pixels;
}

// False tells the media that its work belongs to a position already left. Waiters are woken when
// one of the flags changes and not on each step, and _endTime is stored with that change, so it is
// up to date when the movie turns finished.
bool MovieDecoder::report(uint64_t serial, bool soundReady, bool finished, int64_t endTime) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (serial != _serial) return false;
    if (soundReady != _soundReady || finished != _finished) {
        _soundReady = soundReady;
        _finished = finished;
        _endTime = endTime;
        ++_progress;
        _changed.notify_all();
    }
    return true;
}

// Passed as an argument and not as the format, since a movie's name may contain a percent sign.
void MovieDecoder::note(const std::string& text) { log("%s", text.c_str()); }

uint64_t MovieDecoder::progress() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _progress;
}

// Take seen from progress() before looking at the state: a change made in between then ends the
// wait at once. The predicate also covers spurious wakeups, and limit bounds the wait.
void MovieDecoder::waitForProgress(uint64_t seen, std::chrono::microseconds limit) const {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, limit, [&] { return _progress != seen; });
}

}  // namespace ge
