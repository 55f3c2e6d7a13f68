#pragma once
// The sound of a movie: 16-bit PCM that the movie's decoder thread hands in,
// played through one OpenAL source on an output device and context of the
// movie's own (so that the game's sound settings and interruptions leave it
// alone). The decoder thread opens them (which takes a moment: a context's
// making, the stream asked of a sound server), pushes samples and services
// the source (takes back played buffers, queues new ones, restarts a
// starved source); the main thread plays, pauses and flushes, before the
// output is open too. Every push carries the decoder's serial
// number; a flush names the serial from which samples count again, so sound
// decoded before a seek never plays after it.
//
// The output device's stream may come after the movie started (a sound
// server that answers slowly): nobody waits for it. Meanwhile the sound
// is held back and what the movie's clock has passed is dropped, so that
// the sound joins the picture in step once the stream comes.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/linux/movie/MovieMedia.h"
#include "platform/linux/movie/SampleRing.h"

namespace ge {

class MovieAudioOutput final : public MovieSoundSink {
public:
    static std::shared_ptr<MovieAudioOutput> create();
    ~MovieAudioOutput();
    // Decoder thread, before the first push: the device, its context and
    // source; false when none can be had (the movie then plays silent).
    bool open();
    MovieAudioOutput(const MovieAudioOutput&) = delete;
    MovieAudioOutput& operator=(const MovieAudioOutput&) = delete;

    // Decoder thread. Interleaved samples of 1 or 2 channels; the format is
    // fixed by the first push after a flush.
    void push(uint64_t serial, const int16_t* samples, int frames, int channels, int sampleRate) override;
    // No more samples come for this serial: what is left goes out too.
    void endOfSound(uint64_t serial) override;
    void service() override;
    // Seconds of sound queued and not yet played.
    double bufferedSeconds() const override;

    // Main thread.
    void setPlaying(bool playing);
    // Drops every sample not yet played; samples count again from `serial`,
    // whose sound starts at `from` (microseconds into the movie).
    void flush(uint64_t serial, int64_t from);
    // The movie's clock reads `now` (microseconds into the movie), once a
    // frame while it plays.
    void followClock(int64_t now);

private:
    MovieAudioOutput() = default;
    // With the lock held and the context in scope.
    void serviceLocked();
    // With the lock held: while the device's stream is on its way, the sound
    // the clock has passed goes (queued sound too: its place is lost).
    void dropPassedLocked();
    // Stops the source and takes every buffer back from it.
    void emptyQueueLocked();

    void* _device = nullptr;
    void* _context = nullptr;
    unsigned int _source = 0;
    std::vector<unsigned int> _buffers;
    std::vector<unsigned int> _freeBuffers;
    std::deque<int> _queuedFrames;  // frames in each queued buffer, oldest first

    mutable std::mutex _mutex;
    uint64_t _serial = 0;
    // Decoded, not yet in a buffer: up to four seconds, in a ring, since the
    // main thread takes the lock every frame; and one buffer's worth of it
    // on its way to OpenAL.
    SampleRing _pending;
    std::vector<int16_t> _chunk;
    int _channels = 0;
    int _sampleRate = 0;
    bool _ended = false;
    bool _playing = false;
    // Where the serial's sound starts, the frames of it queued or dropped
    // since, and the clock as last told (-1: not yet).
    int64_t _soundStart = 0;
    int64_t _framesGone = 0;
    int64_t _clock = -1;
};

}  // namespace ge
