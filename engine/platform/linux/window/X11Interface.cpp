#include "platform/linux/window/X11Interface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "base/Log.h"
#include "gl/ExtensionList.h"
#include "gl/GLFunctions.h"
#include "gl/SoftwareRenderer.h"
#include "platform/linux/window/SDLGLWindow.h"

namespace ge {

namespace {

struct X11PresentName {
    const char* name;
    X11Present present;
};
constexpr X11PresentName kX11Presents[] = {
    {"glx-copy", X11Present::GLX_COPY}, {"glx-swap", X11Present::GLX_SWAP}, {"egl", X11Present::EGL}};

const char* nameOf(GLInterface interface) { return interface == GLInterface::GLX ? "GLX" : "EGL"; }

// What the process has seen on the video started last, and what that start
// asked SDL for.
struct Seen {
    X11InterfaceFacts facts;
    std::string glxRenderer, eglRenderer;  // GL_RENDERER of each, once seen
    X11InterfaceChoice started{GLInterface::GLX, false};
    // Why the window settled last is not drawn through the interface chosen.
    std::string notChosen;
};
Seen g_seen;

// A connection to the X server that DISPLAY names, held while it lives: an
// X server whose last client leaves resets, and refuses connections
// meanwhile.
class ServerHeld {
public:
    ServerHeld() : _connection(xcb_connect(nullptr, nullptr)) {}
    ~ServerHeld() { xcb_disconnect(_connection); }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

private:
    xcb_connection_t* _connection;
};

// Whether the X server offers DRI3; none where it does not answer (a
// server resetting as its last client left closes new connections).
std::optional<bool> offersDRI3(xcb_connection_t* connection) {
    if (xcb_connection_has_error(connection)) return std::nullopt;
    static const char kName[] = "DRI3";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
    if (!reply) return std::nullopt;
    const bool present = reply->present;
    std::free(reply);
    return present;
}

GLInterface interfaceOf(const SDLGLWindow& window) {
    return window.drawsThroughGLX() ? GLInterface::GLX : GLInterface::EGL;
}

const char* currentRenderer() { return reinterpret_cast<const char*>(gl().GetString(GL_RENDERER)); }

// Whether the current EGL display's driver is Mesa's software one, by its
// name (EGL_MESA_query_driver): its GL_RENDERER may name a GPU's device.
bool eglDriverIsSoftware() {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY ||
        !extensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_MESA_query_driver")) {
        return false;
    }
    using DriverName = const char* (*)(EGLDisplay);
    auto driverName = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
    const char* name = driverName ? driverName(display) : nullptr;
    return name && std::strstr(name, "swrast");
}

// Notes the renderer of the window made through `interface`, current.
void learnRenderer(GLInterface interface) {
    const char* renderer = currentRenderer();
    RendererKind kind = RendererKind::UNKNOWN;
    if (softwareRendererIn(renderer) || (interface == GLInterface::EGL && eglDriverIsSoftware())) {
        kind = RendererKind::SOFTWARE;
    } else if (renderer) {
        kind = RendererKind::HARDWARE;
    }
    (interface == GLInterface::GLX ? g_seen.facts.glx : g_seen.facts.egl) = kind;
    (interface == GLInterface::GLX ? g_seen.glxRenderer : g_seen.eglRenderer) = renderer ? renderer : "";
}

RendererKind kindOf(GLInterface interface) {
    return interface == GLInterface::GLX ? g_seen.facts.glx : g_seen.facts.egl;
}

}  // namespace

X11Present x11PresentAsked() {
    const char* asked = std::getenv("GE_X11_PRESENT");
    if (!asked || !*asked) return X11Present::CHOSEN;
    for (const X11PresentName& known : kX11Presents) {
        if (std::strcmp(asked, known.name) == 0) return known.present;
    }
    static bool told = false;
    if (!told) {
        told = true;
        log("window: GE_X11_PRESENT=%s is none of glx-copy, glx-swap, egl; the X11 window's interface is chosen as "
            "usual",
            asked);
    }
    return X11Present::CHOSEN;
}

X11InterfaceChoice chooseX11Interface(const X11InterfaceFacts& facts) {
    if (facts.asked != X11Present::CHOSEN) {
        return {facts.asked == X11Present::EGL ? GLInterface::EGL : GLInterface::GLX, true};
    }
    if (facts.egl == RendererKind::HARDWARE) return {GLInterface::EGL, true};
    if (facts.glx == RendererKind::HARDWARE) return {GLInterface::GLX, true};
    if (facts.egl == RendererKind::SOFTWARE) return {GLInterface::GLX, true};
    if (facts.glx == RendererKind::SOFTWARE) return {facts.dri3 ? GLInterface::EGL : GLInterface::GLX, true};
    return {facts.dri3 ? GLInterface::EGL : GLInterface::GLX, false};
}

X11VideoStart::X11VideoStart() : _connection(xcb_connect(nullptr, nullptr)) {
    g_seen.facts.asked = x11PresentAsked();
    std::optional<bool> dri3 = offersDRI3(_connection);
    for (int tries = 1; !dri3 && tries < 5; ++tries) {
        xcb_disconnect(_connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        _connection = xcb_connect(nullptr, nullptr);
        dri3 = offersDRI3(_connection);
    }
    // Where it cannot be asked, as where a GPU draws: EGL first.
    g_seen.facts.dri3 = dri3.value_or(true);
    const X11InterfaceChoice choice = chooseX11Interface(g_seen.facts);
    g_seen.started = choice;
    // SDL reads them as its video starts.
    const char* egl = choice.interface == GLInterface::EGL ? "1" : "0";
    const SDL_HintPriority priority = choice.settled ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL;
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, egl, priority);
    SDL_SetHintWithPriority(SDL_HINT_OPENGL_ES_DRIVER, egl, priority);
}

X11VideoStart::~X11VideoStart() { xcb_disconnect(_connection); }

void x11VideoEnded() {
    g_seen.facts.glx = g_seen.facts.egl = RendererKind::UNKNOWN;
    g_seen.glxRenderer.clear();
    g_seen.eglRenderer.clear();
}

std::unique_ptr<SDLGLWindow> settleX11Interface(std::unique_ptr<SDLGLWindow> window, bool othersOpen,
                                                const std::function<std::unique_ptr<SDLGLWindow>()>& reopen,
                                                const std::function<void()>& restartVideo) {
    g_seen.notChosen.clear();
    // Each window made again learns a renderer not seen before, or is the
    // last: twice at most.
    for (int remade = 0; window; ++remade) {
        const GLInterface through = interfaceOf(*window);
        learnRenderer(through);
        const X11InterfaceChoice choice = chooseX11Interface(g_seen.facts);
        if (choice.interface == through) break;
        if (remade == 2) {
            g_seen.notChosen = "the window was made again twice already";
            break;
        }
        const std::string why = std::string(nameOf(through)) + "'s renderer here draws in software (" +
                                (through == GLInterface::GLX ? g_seen.glxRenderer : g_seen.eglRenderer) + ")";
        if (g_seen.started.settled && g_seen.started.interface == choice.interface) {
            // SDL was asked for it and made this one (GLX without OpenGL ES 2.0).
            g_seen.notChosen =
                std::string("SDL made it through ") + nameOf(through) + " when asked for " + nameOf(choice.interface);
            break;
        }
        if (othersOpen) {
            log("window: %s; the window is to be drawn through %s, but another window is open: this one stays on %s",
                why.c_str(), nameOf(choice.interface), nameOf(through));
            g_seen.notChosen = "another window was open";
            break;
        }
        log("window: %s; the window is made again through %s", why.c_str(), nameOf(choice.interface));
        // Closing the window may end SDL's video, and what it saw with it;
        // and, its connection gone, the X server's session.
        const ServerHeld held;
        const Seen seen = g_seen;
        window.reset();
        g_seen = seen;
        restartVideo();
        window = reopen();
    }
    return window;
}

std::string describeX11Interface(const SDLGLWindow& window) {
    const GLInterface through = interfaceOf(window);
    const RendererKind kind = kindOf(through);
    const std::string& renderer = through == GLInterface::GLX ? g_seen.glxRenderer : g_seen.eglRenderer;
    const char* drawsIn = kind == RendererKind::HARDWARE   ? "hardware"
                          : kind == RendererKind::SOFTWARE ? "software"
                                                           : "hardware or software, unknown";
    std::string line = std::string("drawn through ") + nameOf(through) + ", whose renderer (" +
                       (renderer.empty() ? "unknown" : renderer) + ") draws in " + drawsIn + ", on an X server " +
                       (g_seen.facts.dri3 ? "with" : "without") + " DRI3";
    if (g_seen.facts.asked != X11Present::CHOSEN) {
        for (const X11PresentName& known : kX11Presents) {
            if (known.present == g_seen.facts.asked) line += std::string(", as GE_X11_PRESENT=") + known.name + " asks";
        }
        return line;
    }
    const GLInterface chosen = chooseX11Interface(g_seen.facts).interface;
    if (chosen != through) {
        return line + "; " + nameOf(chosen) + " is called for, but " + g_seen.notChosen;
    }
    if (kind == RendererKind::HARDWARE || through == GLInterface::EGL) return line;
    // GLX, drawing in software.
    line += g_seen.facts.egl == RendererKind::SOFTWARE
                ? ": EGL's renderer here draws in software too (" + g_seen.eglRenderer + ")"
                : std::string(": EGL would draw in software too");
    return line +
           ", and its swap sends each frame through the X connection, where GLX's shares memory with a local "
           "X server";
}

}  // namespace ge
