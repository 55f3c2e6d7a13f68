#include "platform/linux/window/SDLGLWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "base/Log.h"
#include "gl/ExtensionList.h"
#include "gl/GLFunctions.h"
#include "gl/SoftwareRenderer.h"
#include "platform/linux/window/WindowIdentity.h"
#include "platform/linux/window/X11ErrorTrap.h"

namespace ge {

namespace {

int g_videoUsers = 0;
int g_openWindows = 0;
std::string g_lastFailure;

// One line on standard error, kept as the last failure.
void failed(const std::string& what) {
    g_lastFailure = what;
    std::fprintf(stderr, "SDL: %s\n", what.c_str());
}

// The value of an environment variable; null when it is not set or empty.
const char* environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// SDL's video drivers for a desktop's displays, in the order SDL tries
// them, with the variable that names each one's display.
struct DesktopDisplay {
    const char* driver;
    const char* variable;
    const char* kind;
};
constexpr DesktopDisplay kDesktopDisplays[] = {{"x11", "DISPLAY", "X display"},
                                               {"wayland", "WAYLAND_DISPLAY", "Wayland display"}};

const DesktopDisplay* desktopDisplay(const std::string& driver) {
    for (const DesktopDisplay& display : kDesktopDisplays) {
        if (driver == display.driver) return &display;
    }
    return nullptr;
}

// "the X display ":99" (DISPLAY)", or "an X display (DISPLAY is not set)".
std::string describe(const DesktopDisplay& display) {
    const char* value = environmentValue(display.variable);
    if (!value) return std::string("an ") + display.kind + " (" + display.variable + " is not set)";
    return std::string("the ") + display.kind + " \"" + value + "\" (" + display.variable + ")";
}

// SDL's video on one driver; the hint outranks the environment, so that
// every start names its driver itself.
bool initVideoOn(const char* driver) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    const WaylandAppIdForVideoStart appId(driver);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The drivers a start tries, in order: the offscreen driver when headless,
// the one SDL_VIDEODRIVER names, else those of the displays the
// environment names. SDL's own choice is never taken: without a display it
// would fall back to its offscreen driver, and the game would run unseen.
std::vector<std::string> driversToTry(bool headless) {
    if (headless) return {"offscreen"};
    if (const char* asked = environmentValue("SDL_VIDEODRIVER")) return {asked};
    std::vector<std::string> drivers;
    for (const DesktopDisplay& display : kDesktopDisplays) {
        if (environmentValue(display.variable)) drivers.push_back(display.driver);
    }
    return drivers;
}

// What the last start of the video could not open (see
// SDLGLWindow::displayProblem), and the drivers it tried.
std::string g_displayProblem;
std::vector<std::string> g_triedDrivers;

// A connection to the X server that DISPLAY names, of its own, held until
// SDL's video has its own: an X server whose last client leaves resets, and
// refuses connections meanwhile.
class X11Probe {
public:
    X11Probe() : _connection(xcb_connect(nullptr, nullptr)) {}
    ~X11Probe() {
        if (_connection) xcb_disconnect(_connection);
    }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    // Whether the server offers DRI3, through which a GPU's driver draws and
    // presents (and EGL tells the back buffer's age). True where it cannot
    // be asked.
    bool hasDRI3() const {
        if (!_connection || xcb_connection_has_error(_connection)) return true;
        static const char kName[] = "DRI3";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            _connection, xcb_query_extension(_connection, sizeof kName - 1, kName), nullptr);
        const bool present = !reply || reply->present;
        std::free(reply);
        return present;
    }

private:
    xcb_connection_t* _connection;
};

// How an X11 window is drawn and shown where GE_X11_PRESENT names it
// ("glx-copy", "glx-swap", "egl"); else chosen by chooseX11Interface.
enum class X11Present { CHOSEN, GLX_COPY, GLX_SWAP, EGL };

struct X11PresentName {
    const char* name;
    X11Present present;
};
constexpr X11PresentName kX11Presents[] = {
    {"glx-copy", X11Present::GLX_COPY}, {"glx-swap", X11Present::GLX_SWAP}, {"egl", X11Present::EGL}};

X11Present x11PresentAsked() {
    const char* asked = environmentValue("GE_X11_PRESENT");
    if (!asked) return X11Present::CHOSEN;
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

// What the last choice saw: whether the X server offers DRI3; and the
// software rasteriser EGL was found drawing with, for which X11 windows are
// made through GLX from then on (empty while none was found).
bool g_serverHasDRI3 = false;
std::string g_softwareEGL;

// The GL interface of an X11 window. With a GPU (an X server that offers
// DRI3), EGL, which tells the back buffer's age. Where Mesa's EGL draws with
// its software driver (no DRI3: Xvfb, a virtual machine's display, a remote
// desktop; or a software driver on a server with DRI3), it gives no buffer
// age, and its swap sends the whole frame through the X connection, in
// pieces as large as the socket takes, each waiting for the server to read
// it: tens of milliseconds at 1022 x 1363 where the two share cores. GLX's
// software path hands the frame over in memory shared with the server
// (MIT-SHM) and copies parts of it (GLX_MESA_copy_sub_buffer). So without
// DRI3 the window is made through GLX (SDL falls back to EGL where GLX
// offers no OpenGL ES 2.0 context); with DRI3 through EGL, and made again
// through GLX once EGL is seen drawing in software (SDLGLWindow::create):
// that costs nothing on a GPU, where the first window's renderer is read
// anyway. SDL reads the hints as its video starts. The choice outranks
// nothing that the environment sets (SDL_VIDEO_X11_FORCE_EGL,
// SDL_OPENGL_ES_DRIVER), except where GE_X11_PRESENT names the interface or
// EGL was seen drawing in software.
void chooseX11Interface(const X11Probe& probe) {
    g_serverHasDRI3 = probe.hasDRI3();
    const X11Present asked = x11PresentAsked();
    if (asked != X11Present::CHOSEN || !g_softwareEGL.empty()) {
        const char* egl = asked == X11Present::EGL ? "1" : "0";
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, egl, SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_OPENGL_ES_DRIVER, egl, SDL_HINT_OVERRIDE);
        return;
    }
    const char* egl = g_serverHasDRI3 ? "1" : "0";
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl);
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, egl);
}

// Why an X11 window is drawn through the interface it is, for the start's
// line.
std::string describeX11Interface(bool throughGLX) {
    const std::string through = throughGLX ? "drawn through GLX" : "drawn through EGL";
    const X11Present asked = x11PresentAsked();
    for (const X11PresentName& known : kX11Presents) {
        if (known.present == asked) return through + ", as GE_X11_PRESENT=" + known.name + " asks";
    }
    if (throughGLX && !g_softwareEGL.empty()) {
        return through + ": EGL's driver here is a software one (" + g_softwareEGL +
               "), whose swap sends each frame through the X connection, where GLX's shares memory with a local X "
               "server";
    }
    if (throughGLX && !g_serverHasDRI3) {
        return through + ": the X server has no DRI3 (no GPU), and EGL's software swap would send each frame "
                         "through the X connection, where GLX's shares memory with a local X server";
    }
    if (!throughGLX && g_serverHasDRI3) return through + ": the X server offers DRI3, and EGL's driver draws on a GPU";
    return through + ", as the environment asks (SDL_VIDEO_X11_FORCE_EGL, SDL_OPENGL_ES_DRIVER)";
}

// SDL's video started again on the X11 driver, with the interface chosen
// anew, where a display connection holds it (the next window starts it
// anew otherwise). No window may be open.
void restartX11Video() {
    if (g_videoUsers == 0) return;
    X11Probe probe;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    chooseX11Interface(probe);
    if (!initVideoOn("x11")) failed("video init failed: " + std::string(SDL_GetError()));
}

bool acquireVideo(bool headless) {
    if (g_videoUsers > 0) {
        ++g_videoUsers;
        return true;
    }
    // What an earlier start chose outranks nothing now.
    SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
    SDL_ResetHint(SDL_HINT_OPENGL_ES_DRIVER);
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    g_displayProblem.clear();
    g_triedDrivers = driversToTry(headless);
    std::vector<std::string> unopened;
    for (const std::string& driver : g_triedDrivers) {
        std::unique_ptr<X11Probe> probe;
        if (driver == "x11") {
            probe = std::make_unique<X11Probe>();
            chooseX11Interface(*probe);
        } else {
            SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        }
        if (initVideoOn(driver.c_str())) {
            g_videoUsers = 1;
            return true;
        }
        const DesktopDisplay* display = desktopDisplay(driver);
        if (!display) {
            failed("video init failed: " + std::string(SDL_GetError()));
            return false;
        }
        unopened.push_back(describe(*display));
    }
    if (unopened.empty()) {
        g_displayProblem = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
    } else if (unopened.size() == 1) {
        g_displayProblem = unopened[0] + " cannot be opened";
    } else {
        g_displayProblem = "neither " + unopened[0] + " nor " + unopened[1] + " can be opened";
    }
    g_lastFailure = g_displayProblem;
    return false;
}

void releaseVideo() {
    if (g_videoUsers > 0 && --g_videoUsers == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The next start may be on another display.
        g_softwareEGL.clear();
    }
}


}  // namespace

const std::string& SDLGLWindow::lastFailure() { return g_lastFailure; }

const std::string& SDLGLWindow::displayProblem() { return g_displayProblem; }

bool SDLGLWindow::untriedDisplayOpens() {
    if (g_videoUsers > 0) return false;
    for (const DesktopDisplay& display : kDesktopDisplays) {
        if (!environmentValue(display.variable)) continue;
        bool tried = false;
        for (const std::string& driver : g_triedDrivers) tried = tried || driver == display.driver;
        if (tried || !initVideoOn(display.driver)) continue;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return true;
    }
    return false;
}

DisplayConnection::DisplayConnection(bool headless) : _open(acquireVideo(headless)) {}

DisplayConnection::~DisplayConnection() {
    if (_open) releaseVideo();
}

void* SDLGLWindow::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

std::unique_ptr<SDLGLWindow> SDLGLWindow::create(const SDLGLWindowConfig& config) {
    std::unique_ptr<SDLGLWindow> window = open(config);
    const char* software = window ? window->softwareEGL() : nullptr;
    if (!software) return window;
    // Once: the interface is chosen by it from now on.
    if (g_openWindows > 1) {
        log("window: EGL draws with a software driver here (%s), but another window is open; this one stays on EGL",
            software);
        return window;
    }
    log("window: EGL draws with a software driver here (%s), whose swap sends each frame through the X connection; "
        "the window is made again through GLX",
        software);
    window.reset();
    g_softwareEGL = software;
    restartX11Video();
    return open(config);
}

const char* SDLGLWindow::softwareEGL() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (_throughGLX || !driver || std::strcmp(driver, "x11") != 0 || x11PresentAsked() != X11Present::CHOSEN) {
        return nullptr;
    }
    if (const char* name = softwareRendererIn(reinterpret_cast<const char*>(gl().GetString(GL_RENDERER)))) return name;
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY || !extensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_MESA_query_driver")) {
        return nullptr;
    }
    using DriverName = const char* (*)(EGLDisplay);
    auto driverName = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
    const char* name = driverName ? driverName(display) : nullptr;
    return name && std::strstr(name, "swrast") ? "swrast" : nullptr;
}

std::unique_ptr<SDLGLWindow> SDLGLWindow::open(const SDLGLWindowConfig& config) {
    if (!acquireVideo(config.headless)) {
        if (!g_displayProblem.empty()) failed(g_displayProblem);
        return nullptr;
    }
    std::unique_ptr<SDLGLWindow> self(new SDLGLWindow());
    self->_headless = config.headless;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (config.multisamplingCount > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.multisamplingCount);
    }

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;

    // Shown once it has its identity, which a window manager reads as it maps it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!config.headless) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    const int x = config.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : config.x;
    const int y = config.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : config.y;
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
    if (!window) {
        failed(std::string("window creation failed: ") + SDL_GetError());
        releaseVideo();
        return nullptr;
    }
    self->_window = window;
    ++g_openWindows;
    giveWindowIdentity(window);
    if (!config.headless && config.visible) SDL_ShowWindow(window);
    // A display paces its windows' swaps; the offscreen driver's have none.
    self->_offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        failed(std::string("GL ES 2.0 context creation failed: ") + SDL_GetError());
        return nullptr;  // destructor closes the window
    }
    self->_context = context;
    if (!self->makeCurrent()) return nullptr;
    self->_throughGLX = x11 && eglGetCurrentContext() == EGL_NO_CONTEXT;
    if (!loadGLFunctions(&SDLGLWindow::getProcAddress)) {
        failed("the GL driver lacks OpenGL ES 2.0 entry points");
        return nullptr;
    }
    if (x11) {
        self->_x11Interface = describeX11Interface(self->_throughGLX);
        self->_x11Display = X11ErrorTrap::displayOf(window);
    }
    return self;
}

SDLGLWindow::~SDLGLWindow() {
    _pacer.reset();
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _copyPresenter.reset();
    if (_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
        --g_openWindows;
        releaseVideo();
    }
}

bool SDLGLWindow::makeCurrent() {
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context)) != 0) {
        failed(std::string("making the GL context current failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SDLGLWindow::probeSurface() {
    if (_probed) return;
    _probed = true;
    if (_throughGLX) {
        if (x11PresentAsked() != X11Present::GLX_SWAP) _copyPresenter = GLXCopyPresenter::find(_window);
        return;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (_offscreen || display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    _hasBufferAge = extensionListHas(extensions, "EGL_EXT_buffer_age");
    EGLint behaviour = 0;
    _preservesBuffer = eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
                       behaviour == EGL_BUFFER_PRESERVED;
    // SDL's other drivers do more in a swap than EGL's swap (Wayland waits
    // for the compositor's frame there): only X11's swap is replaced.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        if (extensionListHas(extensions, "EGL_KHR_swap_buffers_with_damage")) {
            _swapWithDamage = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
        } else if (extensionListHas(extensions, "EGL_EXT_swap_buffers_with_damage")) {
            _swapWithDamage = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
        }
    }
}

SDLGLWindow::BackBuffer SDLGLWindow::backBuffer() {
    probeSurface();
    if (_offscreen) return BackBuffer::ONE_BUFFER;
    if (_hasBufferAge) return BackBuffer::AGED;
    if (_copyPresenter) {
        _showsByCopy = true;
        return BackBuffer::SHOWN_BY_COPY;
    }
    if (!_preservesBuffer && !_askedToPreserve) {
        _askedToPreserve = true;
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint configId = 0, surfaceType = 0, count = 0;
        EGLConfig config = nullptr;
        const bool known = display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
                           eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId) == EGL_TRUE;
        const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
        if (known && eglChooseConfig(display, wanted, &config, 1, &count) == EGL_TRUE && count == 1 &&
            eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType) == EGL_TRUE &&
            (surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0 &&
            eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE) {
            EGLint behaviour = 0;
            _preservesBuffer = eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
                               behaviour == EGL_BUFFER_PRESERVED;
        }
    }
    return _preservesBuffer ? BackBuffer::PRESERVED : BackBuffer::UNKNOWN;
}

int SDLGLWindow::bufferAge() {
    probeSurface();
    // A pbuffer has one buffer, which swaps leave alone.
    if (_offscreen) return _swaps > 0 ? 1 : 0;
    if (_hasBufferAge) {
        if (_frameLost) return 0;
        EGLint age = 0;
        if (eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT, &age) !=
            EGL_TRUE) {
            return 0;
        }
        return age;
    }
    if (_showsByCopy) return _copyPresenter->holdsFrame() ? 1 : 0;
    return _preservesBuffer && _swaps > 0 && !_frameLost ? 1 : 0;
}

void SDLGLWindow::swapBuffers() {
    probeSurface();
    if (_showsByCopy) {
        _copyPresenter->present(_swapDamage);
    } else {
        // An X error of the swap is caught; the next frame is then drawn whole.
        std::optional<X11ErrorTrap> trap;
        if (_x11Display) trap.emplace(_x11Display);
        using SwapWithDamage = EGLBoolean (*)(EGLDisplay, EGLSurface, const EGLint*, EGLint);
        if (_swapWithDamage && !_swapDamage.empty()) {
            reinterpret_cast<SwapWithDamage>(_swapWithDamage)(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW),
                                                              _swapDamage.data(),
                                                              static_cast<EGLint>(_swapDamage.size() / 4));
        } else {
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
        }
        _frameLost = trap && trap->failed();
        if (_frameLost && _swapCounts.refused++ == 0) {
            log("window: the X server refused a swap of the window (%s); the next frame is drawn whole",
                trap->error().c_str());
        }
        ++_swapCounts.swaps;
    }
    _swapDamage.clear();
    ++_swaps;
    if (_offscreen) _pacer.frameSwapped();
}

SDLGLWindow::PresentCounts SDLGLWindow::presentCounts() const {
    PresentCounts counts = _swapCounts;
    if (_copyPresenter) {
        counts.copies += _copyPresenter->counts().copies;
        counts.swaps += _copyPresenter->counts().swaps;
        counts.refused += _copyPresenter->counts().refused;
    }
    return counts;
}

// GLX without a swap control extension (Mesa's software driver) never waits.
bool SDLGLWindow::setSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 || SDL_GL_GetSwapInterval() == interval;
}

void SDLGLWindow::show(const std::string& title) {
    SDL_Window* window = static_cast<SDL_Window*>(_window);
    SDL_SetWindowTitle(window, title.c_str());
    if (!_headless) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
}

uint32_t SDLGLWindow::windowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(_window)); }

float SDLGLWindow::contentScale() const {
    const int points = widthInPoints();
    return points > 0 ? static_cast<float>(widthInPixels()) / static_cast<float>(points) : 1.0f;
}

std::string SDLGLWindow::videoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

bool SDLGLWindow::headlessFromEnvironment() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool SDLGLWindow::displayFromEnvironment() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool SDLGLWindow::usableDisplayBounds(int& x, int& y, int& width, int& height) {
    if (!acquireVideo(headlessFromEnvironment())) return false;
    SDL_Rect bounds;
    const bool ok = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    if (ok) {
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    }
    releaseVideo();
    return ok;
}

int SDLGLWindow::widthInPixels() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int SDLGLWindow::heightInPixels() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

int SDLGLWindow::widthInPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int SDLGLWindow::heightInPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

std::vector<uint8_t> SDLGLWindow::readPixels(int x, int y, int width, int height) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace ge
