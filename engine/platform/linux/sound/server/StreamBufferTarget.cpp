/*
 * Turns the gaps and writes reported for a stream into a target length. Starts, writes and gaps
 * first pass their clock reading through sleptSince, so a resume becomes a start before the event
 * is judged. A start grants one free gap, which gap() uses up; counted gaps raise the target and
 * settle() lowers it, both restarting the quiet spell.
 */
#include "platform/linux/sound/server/StreamBufferTarget.h"

#include <time.h>

#include <algorithm>

namespace ge {

namespace {

// More than the readings of the two clocks one after the other can differ
// by, less than any suspend.
constexpr int64_t kSuspendUsec = 100000;

int64_t readUsec(clockid_t clock) {
    struct timespec t;
    if (::clock_gettime(clock, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

StreamBufferTarget::Time StreamBufferTarget::now() {
    Time time;
    time.monotonic = readUsec(CLOCK_MONOTONIC);
    time.boot = readUsec(CLOCK_BOOTTIME);
    return time;
}

StreamBufferTarget::StreamBufferTarget(int64_t startUsec, int64_t longestUsec, int64_t quietSpellUsec)
    : _startUsec(startUsec), _longestUsec(longestUsec), _quietSpellUsec(quietSpellUsec), _usec(startUsec) {}

bool StreamBufferTarget::sleptSince(const Time& now) {
    const int64_t slept = now.boot - now.monotonic;
    // The first reading only sets the baseline, as _sleptUsec is still -1.
    const bool suspended = _sleptUsec >= 0 && slept - _sleptUsec > kSuspendUsec;
    _sleptUsec = slept;
    return suspended;
}

void StreamBufferTarget::started(const Time& now) {
    sleptSince(now);
    _writtenSinceStart = 0;
    _startPending = true;
}

void StreamBufferTarget::wrote(const Time& now, int64_t usec) {
    if (sleptSince(now)) started(now);
    if (_startPending) _writtenSinceStart += usec;
}

StreamBufferTarget::Gap StreamBufferTarget::gap(const Time& now) {
    if (sleptSince(now)) started(now);
    // With a 40 ms target, a gap after 60 ms of sound is forgiven and one after 80 ms counts.
    // Either way the next gap counts.
    const bool afterStart = _startPending && _writtenSinceStart < 2 * _usec;
    _startPending = false;
    if (afterStart) return Gap::Started;
    ++_underruns;
    _changedAt = now.monotonic;
    if (_usec >= _longestUsec) return Gap::Longest;
    _usec = std::min(_usec * 2, _longestUsec);
    return Gap::Grew;
}

bool StreamBufferTarget::settle(const Time& now) {
    if (_usec <= _startUsec || now.monotonic - _changedAt < _quietSpellUsec) return false;
    _usec = std::max(_usec / 2, _startUsec);
    _changedAt = now.monotonic;
    return true;
}

int64_t StreamBufferTarget::nextSettle() const { return _usec > _startUsec ? _changedAt + _quietSpellUsec : 0; }

}  // namespace ge
