/*
 * Sets the variables that steer SDL to one surface, which has to happen before the game's window
 * opens, and checks that window afterwards in ready(). The constructor starts what the surface
 * needs: nothing for the pbuffer, an X server for both X11 kinds, that server and then weston for
 * Wayland. A server that fails leaves its reason in _problem and the later variables unset.
 */
#include "support/ScreenSurface.h"

#include "platform/device/GEEAGLView.h"
#include "platform/device/GEES2Renderer.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "support/ShellTestHost.h"
#include "support/WestonServer.h"
#include "support/XvfbServer.h"

namespace ge::bench {

namespace {

// Room for a window of the design size, 1022 x 1363, and weston's output
// around one.
const test::XvfbServer& xServer() {
    static const test::XvfbServer server("1280x1440x24");
    return server;
}

const WestonServer& compositor() {
    // Asking for the display here completes the X server's static first, so at exit weston is
    // ended before the server it draws on.
    static const WestonServer server(xServer().display(), 1100, 1400);
    return server;
}

// These are SDL's own driver names: they go into SDL_VIDEODRIVER, and ready() compares them with
// the driver SDL reports.
const char* driverOf(Surface surface) {
    switch (surface) {
        case Surface::X11:
        case Surface::X11_EGL: return "x11";
        case Surface::WAYLAND: return "wayland";
        case Surface::PBUFFER: break;
    }
    return "offscreen";
}

}  // namespace

const char* surfaceName(Surface surface) {
    if (surface == Surface::X11_EGL) return "x11_egl";
    return surface == Surface::PBUFFER ? "pbuffer" : driverOf(surface);
}

SurfaceEnvironment::SurfaceEnvironment(Surface surface) : _surface(surface) {
    _driver.set("SDL_VIDEODRIVER", driverOf(surface));
    if (surface == Surface::PBUFFER) return;
    if (!xServer().started()) {
        _problem = xServer().problem() + ": no " + surfaceName(surface) + " window";
        return;
    }
    _display.set("DISPLAY", xServer().display());
    // X11 and X11_EGL share the driver "x11", so in the environment this variable alone tells them
    // apart.
    if (surface == Surface::X11_EGL) _forcedEGL.set("SDL_VIDEO_X11_FORCE_EGL", "1");
    if (surface == Surface::X11 || surface == Surface::X11_EGL) return;
    if (!compositor().started()) {
        _problem = compositor().problem() + ": no wayland window";
        return;
    }
    _waylandDisplay.set("WAYLAND_DISPLAY", compositor().socket());
    _runtime.set("XDG_RUNTIME_DIR", compositor().runtimeFolder());
}

bool SurfaceEnvironment::ready(benchmark::State& state, test::ShellTestHost* host) const {
    const std::string driver = SDLGLWindow::videoDriver();
    if (driver != driverOf(_surface)) {
        state.SkipWithError(("the window opened on SDL's " + driver + " driver, not on the " +
                             surfaceName(_surface) + " surface")
                                .c_str());
        return false;
    }
    GEEAGLView* surface = host ? host->surface() : nullptr;
    if (!surface) {
        state.SkipWithError("the game has no window");
        return false;
    }
    // Set on each call, as a kept run's window can serve several cases; the pbuffer presents
    // nothing, so it has no swaps to pace.
    if (_surface != Surface::PBUFFER && !surface->renderer()->context()->setSwapInterval(0)) {
        const std::string name = surfaceName(_surface);
        state.SkipWithError(("the " + name + " window's swaps cannot go unpaced").c_str());
        return false;
    }
    state.SetLabel(surfaceName(_surface));
    return true;
}

}  // namespace ge::bench
