#pragma once
// Where a screen benchmark's game shows its frames, named in the case's name
// and label:
//  - "pbuffer": the one buffer of SDL's offscreen driver, where nothing is
//    presented (glFinish ends a frame);
//  - "x11": a window on an X server of the benchmarks' own (Xvfb), where
//    Mesa's software driver hands each frame to the server at the swap
//    (through GLX: see SDLGLWindow.cpp);
//  - "wayland": a window under a compositor of their own (weston with its
//    X11 back-end, nested in that Xvfb);
//  - "x11_egl": the X11 window with EGL forced by SDL's environment
//    (SDL_VIDEO_X11_FORCE_EGL=1), as an X server with DRI3 has it: the
//    window is to find EGL's driver a software one and be drawn through
//    GLX as on "x11".
// The servers start with the first case that needs them and stay for the
// process; started under taskset, they run on the same cores.
#include <benchmark/benchmark.h>

#include <string>

#include "support/ScopedEnvironment.h"

namespace ge::test {
class ShellTestHost;
}

namespace ge::bench {

enum class Surface { PBUFFER, X11, WAYLAND, X11_EGL };

const char* surfaceName(Surface surface);

// The environment that opens the game's window on the surface, while the
// object lives.
class SurfaceEnvironment {
public:
    explicit SurfaceEnvironment(Surface surface);
    SurfaceEnvironment(const SurfaceEnvironment&) = delete;
    SurfaceEnvironment& operator=(const SurfaceEnvironment&) = delete;

    // Why the surface cannot be had (its server did not start); empty when
    // it can.
    const std::string& problem() const { return _problem; }
    // Once the game's window is open: whether it is on the surface's video
    // driver. Labels the case with the surface, or skips it with a message.
    // A window's swaps then show each frame at once: frames timed back to
    // back are not paced by the display (the Wayland driver would wait for
    // the compositor's next repaint in each swap), so a frame's time is its
    // own cost, the copy to the window system included.
    bool ready(benchmark::State& state, test::ShellTestHost* host) const;

private:
    Surface _surface;
    std::string _problem;
    test::ScopedEnvironment _driver, _display, _waylandDisplay, _runtime, _forcedEGL;
};

}  // namespace ge::bench
