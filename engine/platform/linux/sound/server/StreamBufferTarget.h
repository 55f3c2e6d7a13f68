#pragma once
// How much of the game's sound the server's stream keeps between the mix and
// the speaker (its target length), from the gaps the server reports.
//
// Each underrun (the server ran out of the sound: our thread came too late)
// doubles the target, up to the longest; each quiet spell without one
// halves it again, down to where it started, so that a few unrelated
// hiccups (a server's, a system's busy moment) do not make every later tap
// late for the rest of the session.
//
// The gap that follows a start of the stream is its own, not a late thread's:
// a new stream, an uncork, a flush of what it held, or the whole system
// resuming from a suspend (seen by the boot clock running ahead of the
// monotonic one). The first gap before twice the target's length of sound
// has been written since such a start is not counted.
//
// Plain logic over the times it is given, so that a test drives it; the
// stream's thread gives it now().
#include <cstdint>

namespace ge {

class StreamBufferTarget {
public:
    // A reading of the clocks, in microseconds.
    struct Time {
        int64_t monotonic = 0;
        // The boot clock, which also runs while the system is suspended.
        int64_t boot = 0;
    };
    static Time now();

    // What a gap did.
    enum class Gap {
        Started,  // the stream's own start: not counted
        Grew,     // counted, and the target grew
        Longest,  // counted; the target is at its longest already
    };

    StreamBufferTarget(int64_t startUsec, int64_t longestUsec, int64_t quietSpellUsec);

    int64_t usec() const { return _usec; }
    // The underruns counted so far.
    int underruns() const { return _underruns; }

    // The stream starts (again): created, uncorked or flushed.
    void started(const Time& now);
    // `usec` of sound was written; a suspend of the system since the last
    // reading counts as a start.
    void wrote(const Time& now, int64_t usec);
    Gap gap(const Time& now);
    // Halves the target when a quiet spell has passed since it last changed;
    // true when it did.
    bool settle(const Time& now);
    // When settle may next halve it (monotonic); 0 while it is where it started.
    int64_t nextSettle() const;

private:
    // Whether the system slept since the last reading (which this updates).
    bool sleptSince(const Time& now);

    const int64_t _startUsec;
    const int64_t _longestUsec;
    const int64_t _quietSpellUsec;
    int64_t _usec;
    int _underruns = 0;
    // When the target last changed or a gap was counted; the sound written
    // since the stream last started, while its gap may still come.
    int64_t _changedAt = 0;
    int64_t _writtenSinceStart = 0;
    bool _startPending = false;
    // The boot clock's lead over the monotonic one at the last reading.
    int64_t _sleptUsec = -1;
};

}  // namespace ge
