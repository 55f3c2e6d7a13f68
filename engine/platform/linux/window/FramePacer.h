#pragma once
// Keeps at most one frame queued in the GL driver on a surface that nothing
// else paces: after each swap it waits until the frame before it has been
// drawn. A display paces a window through its swaps; an offscreen surface
// (pbuffer) is not paced, and a software rasteriser that draws on threads of
// its own then queues frame after frame, each with its own copy of the
// frame's geometry, for as long as the game draws faster than it rasterises.
// A wait lasts at most kMaxWait: a GPU that hangs or resets must not freeze
// the main loop, so the frame goes on (logged once). Over EGL fences;
// without them, nothing.
#include <chrono>
#include <cstdint>

namespace ge {

class FramePacer {
public:
    static constexpr std::chrono::milliseconds kMaxWait{100};

    // The fence calls: EGL's by default, replaceable (tests).
    struct Fences {
        void* (*create)(void* display) = nullptr;  // null when none can be made
        // True when the fence signalled within the timeout.
        bool (*wait)(void* display, void* fence, uint64_t timeoutNs) = nullptr;
        void (*destroy)(void* display, void* fence) = nullptr;
    };

    // Over EGL's fences of the display current at the first swap.
    FramePacer() = default;
    // Over the given fences and display.
    FramePacer(const Fences& fences, void* display);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Call right after a swap, with the window's context current: waits for
    // the previous frame (kMaxWait at most), then marks this one.
    void frameSwapped();
    // Drops the mark (call before the context goes).
    void reset();
    // Whether the frames are paced (fences exist); known after the first swap.
    bool pacing() const { return _state == State::PACING; }
    // Waits that ran out before the frame before was drawn.
    int timeouts() const { return _timeouts; }

private:
    enum class State { UNKNOWN, PACING, UNAVAILABLE };
    bool prepare();

    State _state = State::UNKNOWN;
    Fences _fences;
    void* _display = nullptr;
    void* _previous = nullptr;
    int _timeouts = 0;
};

}  // namespace ge
