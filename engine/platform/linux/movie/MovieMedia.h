#pragma once
// The decoding work of a movie behind plain C++ types. The media libraries'
// side of it lives in a module of its own (MovieMediaModule loads it on the
// first movie) that implements MovieMedia; the decoder hands it a host for
// the pictures and the state it reports, and a sink for the sound. Nothing
// here needs code from the executable: the module calls back only through
// these interfaces.
#include <cstdint>
#include <string>
#include <vector>

namespace ge {

struct MoviePicture {
    std::vector<uint8_t> rgba;  // width x height pixels, rows top first
    int width = 0;
    int height = 0;
    int64_t time = 0;           // microseconds from the start of the movie
    int64_t end = 0;            // when the picture after it is due
};

// Where a movie's sound goes; called on the decoder thread.
class MovieSoundSink {
public:
    // Interleaved samples of 1 or 2 channels of the work `serial`.
    virtual void push(uint64_t serial, const int16_t* samples, int frames, int channels, int sampleRate) = 0;
    // No more samples come for this serial.
    virtual void endOfSound(uint64_t serial) = 0;
    virtual void service() = 0;
    // Seconds of sound queued and not yet played.
    virtual double bufferedSeconds() const = 0;

protected:
    ~MovieSoundSink() = default;
};

// The decoder the work reports to; called on the decoder thread.
class MovieMediaHost {
public:
    enum class Offer { TAKEN, FULL, STALE };
    // A decoded picture of the work `serial`: TAKEN (moved out of `picture`)
    // when the queue had room, FULL when not, STALE when a seek came since.
    virtual Offer offerPicture(uint64_t serial, MoviePicture& picture) = 0;
    // Pixels of a picture shown already, to fill again (empty: none).
    virtual std::vector<uint8_t> sparePixels() = 0;
    // The state of the work `serial`; false when a seek came since.
    virtual bool report(uint64_t serial, bool soundReady, bool finished, int64_t endTime) = 0;
    // A line for the log.
    virtual void note(const std::string& text) = 0;

protected:
    ~MovieMediaHost() = default;
};

class MovieMedia {
public:
    virtual ~MovieMedia() = default;

    // Opens `location` (an http or https URL when `network`, else a file
    // path); false with the reason in `error`.
    virtual bool open(const std::string& location, bool network, std::string& error) = 0;
    // Known once open.
    virtual bool hasPictures() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int64_t duration() const = 0;  // microseconds, 0 when unknown

    // The seek the work in hand started from.
    virtual uint64_t serial() const = 0;
    // Starts the work `serial` at `time` (microseconds).
    virtual void seekTo(int64_t time, uint64_t serial) = 0;
    // One piece of work; false when there was nothing to do.
    virtual bool step() = 0;
    // Any thread: blocking reads end, for the decoder to go away.
    virtual void interrupt() = 0;
};

// The module's one entry point, exported under kMovieMediaFactory: a new
// decoding work over `host` and `sound` (null: the sound is skipped), or
// null when it cannot be made. The caller owns it.
using MovieMediaFactory = MovieMedia* (*)(MovieMediaHost* host, MovieSoundSink* sound);
constexpr char kMovieMediaFactory[] = "ge_movie_media_create";

}  // namespace ge
