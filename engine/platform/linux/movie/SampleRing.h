#pragma once
// A movie's decoded sound that OpenAL has not taken yet: 16-bit samples in a
// ring of fixed room, so that taking sound from the front (a buffer's worth,
// or what the movie's clock has passed) moves no other sample. Pushing past
// the room drops the oldest samples. Not thread-safe: the movie's sound
// holds its lock around it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ge {

class SampleRing {
public:
    // Empty, with room for `capacity` samples.
    void reset(size_t capacity);
    void clear() { _start = _size = 0; }
    size_t size() const { return _size; }
    size_t capacity() const { return _samples.size(); }

    // Appends `count` samples; returns how many of the oldest (those held
    // before, then the first of these) were dropped for room.
    size_t push(const int16_t* samples, size_t count);
    // Copies the first `count` samples (at most size()) to `out`.
    void peek(int16_t* out, size_t count) const;
    // Drops the first `count` samples (at most size()).
    void drop(size_t count);

private:
    std::vector<int16_t> _samples;
    size_t _start = 0;
    size_t _size = 0;
};

}  // namespace ge
