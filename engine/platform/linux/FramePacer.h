#pragma once
// Keeps at most one frame queued in the GL driver: after each swap it waits
// until the frame before it has been drawn. A display paces a game in a
// window through its swaps; an offscreen surface does not, and a software
// rasteriser that draws on threads of its own then queues frame after frame,
// each with its own copy of the frame's geometry, for as long as the game
// draws faster than it rasterises. Over EGL fences; without them, nothing.
namespace ge {

class FramePacer {
public:
    FramePacer() = default;
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Call right after a swap, with the window's context current: waits for
    // the previous frame, then marks this one.
    void frameSwapped();
    // Drops the mark (call before the context goes).
    void reset();
    // Whether the frames are paced (EGL fences exist); known after the first swap.
    bool pacing() const { return _state == State::PACING; }

private:
    enum class State { UNKNOWN, PACING, UNAVAILABLE };
    bool prepare();

    State _state = State::UNKNOWN;
    void* _display = nullptr;
    void* _previous = nullptr;
};

}  // namespace ge
