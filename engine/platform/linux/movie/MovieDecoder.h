#pragma once
// Decodes a movie on a thread of its own: the pictures into a
// small bounded queue of RGBA pictures, the sound into the movie's audio
// output. The thread opens the movie at once and decodes ahead until the
// queue is full and half a second of sound waits; whoever shows the pictures
// takes the one due at a time from the queue, which makes room for more.
// Control (seek, takeDue) comes from the main thread; the thread is stopped
// and joined when the decoder goes. The decoding itself is the work of the
// movie module (MovieMedia), loaded by the thread on the first movie; when it
// cannot be loaded the movie fails like one that cannot be read. The thread
// also opens the movie's sound output before it decodes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/movie/MovieMedia.h"

namespace ge {

class MovieAudioOutput;

class MovieDecoder final : private MovieMediaHost {
public:
    enum class Status { OPENING, READY, FAILED };
    // What takeDue found: a picture newly due, nothing newer due, nothing
    // known yet (the decoder has not got that far), or no picture left.
    enum class Due { NEW, UNCHANGED, PENDING, NONE_LEFT };

    // Starts decoding `location`: an http or https URL when `network`, else
    // a local file path. Sound goes to `audio` (none: it is skipped).
    // `capacity` (at least 2) bounds the queue of pictures.
    MovieDecoder(const std::string& location, bool network, std::shared_ptr<MovieAudioOutput> audio,
                 size_t capacity = 3);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    Status status() const;
    // Why the movie failed, for the log.
    std::string failure() const;
    // Whether the movie has pictures (not sound alone), the picture size
    // and the length in microseconds (0 when unknown), known once READY.
    bool hasPictures() const;
    int width() const;
    int height() const;
    int64_t duration() const;
    // Whether the data ended: every picture left is in the queue.
    bool finished() const;
    // Once finished: the end of the last picture or sound, microseconds.
    int64_t endTime() const;
    // Ready to start playing: failed, or a picture queued (or none to come)
    // and half a second of sound waiting (or no sound to come).
    bool prerolled() const;

    // Goes to `time` (microseconds): the queue empties, the decoder starts
    // again from there.
    void seek(int64_t time);

    // The picture due at `time`: the latest one whose time is not after it.
    // It is known once a later picture is queued or the data ended; with
    // bestEffort the latest queued one that is due is taken regardless.
    // Pictures passed over are removed and counted into `dropped`.
    Due takeDue(int64_t time, bool bestEffort, MoviePicture& out, int& dropped);
    // Gives a picture's pixels back for the decoder to fill again.
    void recycle(std::vector<uint8_t>&& pixels);

    // A counter that changes with every picture queued and every change of
    // state; waitForProgress waits up to `limit` for it to differ from `seen`.
    uint64_t progress() const;
    void waitForProgress(uint64_t seen, std::chrono::microseconds limit) const;

private:
    // The decoder thread: loads the module, opens the movie and runs.
    void start(const std::string& location, bool network);
    void run();

    Offer offerPicture(uint64_t serial, MoviePicture& picture) override;
    std::vector<uint8_t> sparePixels() override;
    bool report(uint64_t serial, bool soundReady, bool finished, int64_t endTime) override;
    void note(const std::string& text) override;

    // Set by the decoder thread under the lock, then the thread's alone
    // (the destructor interrupts it under the lock).
    std::unique_ptr<MovieMedia> _media;
    std::shared_ptr<MovieAudioOutput> _audio;
    const size_t _capacity;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;  // the thread's progress
    std::condition_variable _wake;             // work for the thread
    bool _quit = false;
    Status _status = Status::OPENING;
    std::string _failure;
    bool _hasPictures = false;
    int _width = 0;
    int _height = 0;
    int64_t _duration = 0;
    std::deque<MoviePicture> _queue;
    std::vector<std::vector<uint8_t>> _spare;  // pixels to fill again
    bool _finished = false;
    bool _soundReady = false;
    int64_t _endTime = 0;
    uint64_t _serial = 0;  // seeks requested
    int64_t _seekTime = 0;
    uint64_t _progress = 0;

    std::thread _thread;
};

}  // namespace ge
