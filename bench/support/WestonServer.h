#pragma once
// A Wayland compositor of the benchmarks' own: weston (package weston) with
// its X11 back-end, its output a window of the given X server, software
// composition (pixman), in a runtime folder of its own; it ends with the
// object. SDL cannot start on a compositor without a seat (weston's headless
// back-end), and the X11 back-end has one.
//
//   ge::bench::WestonServer weston(x.display());
//   if (!weston.started()) state.SkipWithError(weston.problem().c_str());
//   // WAYLAND_DISPLAY=weston.socket(), XDG_RUNTIME_DIR=weston.runtimeFolder()
#include <sys/types.h>

#include <string>

namespace ge::bench {

class WestonServer {
public:
    // `xDisplay`: ":N"; the output is `width` x `height` pixels.
    WestonServer(const std::string& xDisplay, int width, int height);
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    bool started() const { return _pid > 0; }
    // Why it did not start.
    const std::string& problem() const { return _problem; }
    // The socket's name in the runtime folder (WAYLAND_DISPLAY).
    const std::string& socket() const { return _socket; }
    // XDG_RUNTIME_DIR of its clients.
    const std::string& runtimeFolder() const { return _runtime; }

private:
    pid_t _pid = -1;
    std::string _socket = "ge-bench";
    std::string _runtime;
    std::string _problem;
};

}  // namespace ge::bench
