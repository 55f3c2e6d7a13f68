#include "platform/linux/window/SDLGLWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "base/Log.h"
#include "gl/ExtensionList.h"
#include "gl/GLFunctions.h"
#include "platform/linux/window/WindowIdentity.h"
#include "platform/linux/window/X11Interface.h"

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

// Starts SDL's video on a driver; on the X11 driver with the interface
// chosen (X11Interface.h).
bool startVideoOn(const std::string& driver) {
    std::optional<X11VideoStart> x11;
    if (driver == "x11") {
        x11.emplace();
    } else {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    }
    return initVideoOn(driver.c_str());
}

// SDL's video started again on the X11 driver, with the interface chosen
// anew, where a display connection holds it (the next window starts it
// anew otherwise). No window may be open.
void restartX11Video() {
    if (g_videoUsers == 0) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!startVideoOn("x11")) failed("video init failed: " + std::string(SDL_GetError()));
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
        if (startVideoOn(driver)) {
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
        x11VideoEnded();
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
    if (!window || videoDriver() != "x11") return window;
    window = settleX11Interface(
        std::move(window), g_openWindows > 1, [&config] { return open(config); }, &restartX11Video);
    if (window) window->_x11Interface = describeX11Interface(*window);
    return window;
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
    if (_XDisplay* display = x11 ? X11ErrorCatcher::displayOf(window) : nullptr) {
        self->_presentErrors = std::make_unique<X11PresentErrors>(display);
    }
    return self;
}

SDLGLWindow::~SDLGLWindow() {
    _pacer.reset();
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _copyPresenter.reset();
    _sizeWatch.reset();
    _presentErrors.reset();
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
    _sizeWatch = std::make_unique<WindowSizeWatch>(_window);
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
    noteRefusedPresent();
    // A size change since the last swap, seen or not: the driver may have
    // made a new buffer, blank (see WindowSizeWatch.h).
    if (_sizeWatch && !_sizeWatch->held(widthInPixels(), heightInPixels())) return 0;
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

void SDLGLWindow::noteRefusedPresent() {
    const std::string refusal = _presentErrors ? _presentErrors->refusal() : std::string();
    if (refusal.empty()) return;
    if (_presentCounts.refused++ == 0) {
        log("window: the X server refused a present of the window (%s); the next frame is drawn whole",
            refusal.c_str());
    }
    _frameLost = true;
    // Its next present swaps.
    if (_copyPresenter) _copyPresenter->refused();
}

void SDLGLWindow::swapBuffers() {
    probeSurface();
    // The frame shown now was drawn knowing what was refused before; a
    // refusal read now is for the next one.
    _frameLost = false;
    noteRefusedPresent();
    // Nothing here waits for the X server: an error of the present is read
    // by the next frame at the latest.
    if (_presentErrors) _presentErrors->presentStarts();
    if (_showsByCopy) {
        _copyPresenter->present(_swapDamage);
    } else {
        using SwapWithDamage = EGLBoolean (*)(EGLDisplay, EGLSurface, const EGLint*, EGLint);
        if (_swapWithDamage && !_swapDamage.empty()) {
            reinterpret_cast<SwapWithDamage>(_swapWithDamage)(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW),
                                                              _swapDamage.data(),
                                                              static_cast<EGLint>(_swapDamage.size() / 4));
        } else {
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
        }
        ++_presentCounts.swaps;
        if (_sizeWatch) _sizeWatch->swapped(widthInPixels(), heightInPixels());
    }
    if (_presentErrors) _presentErrors->presentEnded();
    _swapDamage.clear();
    ++_swaps;
    if (_offscreen) _pacer.frameSwapped();
}

SDLGLWindow::PresentCounts SDLGLWindow::presentCounts() const {
    PresentCounts counts = _presentCounts;
    if (_copyPresenter) {
        counts.copies += _copyPresenter->counts().copies;
        counts.swaps += _copyPresenter->counts().swaps;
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
