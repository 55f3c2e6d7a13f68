/*
 * Keeps the samples in a circle described by a start and a length, so only these two change when
 * the front is consumed. push makes room through drop before it writes, and push and peek both
 * split a copy where the storage ends.
 */
#include "platform/linux/movie/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace ge {

void SampleRing::reset(size_t capacity) {
    if (_samples.size() != capacity) _samples.assign(capacity, 0);
    clear();
}

size_t SampleRing::push(const int16_t* samples, size_t count) {
    const size_t room = capacity();
    size_t dropped = 0;
    // Only the last `room` of them can be kept.
    if (count > room) {
        dropped = count - room;
        samples += dropped;
        count = room;
    }
    if (_size + count > room) {
        const size_t old = _size + count - room;
        drop(old);
        dropped += old;
    }
    // The max keeps the modulo from dividing by zero in a ring with no room. With room 8, start 5
    // and size 1, pushing 4 samples puts 2 at index 6 and 2 at index 0.
    size_t end = (_start + _size) % std::max<size_t>(room, 1);
    while (count > 0) {
        const size_t part = std::min(count, room - end);
        std::memcpy(_samples.data() + end, samples, part * sizeof(int16_t));
        samples += part;
        count -= part;
        _size += part;
        end = 0;
    }
    return dropped;
}

void SampleRing::peek(int16_t* out, size_t count) const {
    count = std::min(count, _size);
    if (count == 0) return;
    const size_t first = std::min(count, capacity() - _start);
    std::memcpy(out, _samples.data() + _start, first * sizeof(int16_t));
    std::memcpy(out + first, _samples.data(), (count - first) * sizeof(int16_t));
}

void SampleRing::drop(size_t count) {
    count = std::min(count, _size);
    _size -= count;
    _start = _size == 0 ? 0 : (_start + count) % capacity();
}

}  // namespace ge
