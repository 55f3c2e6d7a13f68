/*
 * Opens an SDL window with an OpenGL ES 2.0 context, on a display or on SDL's offscreen driver,
 * and tells the renderer what the back buffer still holds after a swap. SDL's video subsystem is
 * shared through a user count: a window holds one use for its lifetime, and the display query
 * borrows one. Creation makes the context current and loads the GL functions. The buffer and swap
 * calls then query EGL's current display and surface, so this window's context must be current
 * when they run.
 */
#include "platform/linux/SDLGLWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/ExtensionList.h"
#include "platform/GLFunctions.h"

namespace ge {

namespace {

// Number of holders of the video subsystem; it is started by the first and shut down by the last.
int g_videoUsers = 0;
std::string g_lastFailure;

// One line on standard error, kept as the last failure.
void failed(const std::string& what) {
    g_lastFailure = what;
    std::fprintf(stderr, "SDL: %s\n", what.c_str());
}

// Each success must be paired with one releaseVideo. The driver is chosen by the first user, so
// headless has no effect while video is already running.
bool acquireVideo(bool headless) {
    if (g_videoUsers > 0) {
        ++g_videoUsers;
        return true;
    }
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        // The buffer queries below go through EGL, so X11 must not use GLX for the context.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    }
    // Hints count only if they are set before the video subsystem starts.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failed(std::string("video init failed: ") + SDL_GetError());
        return false;
    }
    g_videoUsers = 1;
    return true;
}

void releaseVideo() {
    if (g_videoUsers > 0 && --g_videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

const std::string& SDLGLWindow::lastFailure() { return g_lastFailure; }

void* SDLGLWindow::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

std::unique_ptr<SDLGLWindow> SDLGLWindow::create(const SDLGLWindowConfig& config) {
    if (!acquireVideo(config.headless)) return nullptr;
    std::unique_ptr<SDLGLWindow> self(new SDLGLWindow());
    self->_headless = config.headless;

    // Attributes are global to SDL and shape the window made next. Resetting them keeps an earlier
    // window's settings, such as multisampling, out of this one.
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

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.headless || !config.visible) flags |= SDL_WINDOW_HIDDEN;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!config.headless) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // A negative coordinate asks for centring, on each axis separately.
    const int x = config.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : config.x;
    const int y = config.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : config.y;
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
    if (!window) {
        failed(std::string("window creation failed: ") + SDL_GetError());
        // The destructor gives the use back only when there is a window, so it is done by hand
        // here.
        releaseVideo();
        return nullptr;
    }
    self->_window = window;
    // A display paces its windows' swaps; the offscreen driver's have none.
    const char* driver = SDL_GetCurrentVideoDriver();
    // _headless is what the caller asked for, _offscreen is the driver really running. They can
    // differ, for instance when the first user of the video subsystem chose otherwise.
    self->_offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        failed(std::string("GL ES 2.0 context creation failed: ") + SDL_GetError());
        return nullptr;  // destructor closes the window
    }
    self->_context = context;
    // The context must be current before the GL functions are looked up and used.
    if (!self->makeCurrent()) return nullptr;
    if (!loadGLFunctions(&SDLGLWindow::getProcAddress)) {
        failed("the GL driver lacks OpenGL ES 2.0 entry points");
        return nullptr;
    }
    return self;
}

SDLGLWindow::~SDLGLWindow() {
    _pacer.reset();
    // The context goes before its window, and video is released only after both.
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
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

// Runs its queries once and keeps the answers. The first call must therefore come with the context
// current: without a display or surface the features stay off for good.
void SDLGLWindow::probeSurface() {
    if (_probed) return;
    _probed = true;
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
            // The KHR and EXT functions take the same arguments, so one pointer serves both. If it
            // stays null, swapBuffers uses SDL's swap.
            _swapWithDamage = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
        } else if (extensionListHas(extensions, "EGL_EXT_swap_buffers_with_damage")) {
            _swapWithDamage = reinterpret_cast<void*>(eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
        }
    }
}

// Tries the best knowledge first: a single buffer, then a buffer age from the driver, then a
// buffer that swaps preserve. The request to preserve is made at most once.
SDLGLWindow::BackBuffer SDLGLWindow::backBuffer() {
    probeSurface();
    if (_offscreen) return BackBuffer::ONE_BUFFER;
    if (_hasBufferAge) return BackBuffer::AGED;
    if (!_preservesBuffer && !_askedToPreserve) {
        _askedToPreserve = true;
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint configId = 0, surfaceType = 0, count = 0;
        EGLConfig config = nullptr;
        const bool known = display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
                           eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId) == EGL_TRUE;
        // EGL gives the surface's config as a number only; choosing by that number finds the
        // handle needed to read its attributes.
        const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
        if (known && eglChooseConfig(display, wanted, &config, 1, &count) == EGL_TRUE && count == 1 &&
            eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType) == EGL_TRUE &&
            (surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0 &&
            eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE) {
            EGLint behaviour = 0;
            // Reads the setting back instead of relying on the call's success alone.
            _preservesBuffer = eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
                               behaviour == EGL_BUFFER_PRESERVED;
        }
    }
    return _preservesBuffer ? BackBuffer::PRESERVED : BackBuffer::UNKNOWN;
}

// Counts how many swaps old the back buffer's contents are: 1 is the last frame, 2 the one before
// it, and 0 means unknown contents, so everything must be drawn again. A failed query also gives
// 0.
int SDLGLWindow::bufferAge() {
    probeSurface();
    // A pbuffer has one buffer, which swaps leave alone.
    if (_offscreen) return _swaps > 0 ? 1 : 0;
    if (_hasBufferAge) {
        EGLint age = 0;
        if (eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT, &age) !=
            EGL_TRUE) {
            return 0;
        }
        return age;
    }
    // A preserved buffer holds the last frame, but before the first swap there is none.
    return _preservesBuffer && _swaps > 0 ? 1 : 0;
}

void SDLGLWindow::swapBuffers() {
    probeSurface();
    using SwapWithDamage = EGLBoolean (*)(EGLDisplay, EGLSurface, const EGLint*, EGLint);
    // With no damage given the whole window is swapped through SDL.
    if (_swapWithDamage && !_swapDamage.empty()) {
        reinterpret_cast<SwapWithDamage>(_swapWithDamage)(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW),
                                                          _swapDamage.data(),
                                                          static_cast<EGLint>(_swapDamage.size() / 4));
    } else {
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    }
    // Damage counts for one swap only and must be given again for the next frame.
    _swapDamage.clear();
    ++_swaps;
    // Nothing else holds back an offscreen swap, so the pacer is told of each one.
    if (_offscreen) _pacer.frameSwapped();
}

// A headless window gets the title but stays hidden.
void SDLGLWindow::show(const std::string& title) {
    SDL_Window* window = static_cast<SDL_Window*>(_window);
    SDL_SetWindowTitle(window, title.c_str());
    if (!_headless) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
}

uint32_t SDLGLWindow::windowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(_window)); }

// Pixels per point: 2560 pixels over 1280 points give 2. A window without width gives 1, which
// avoids dividing by zero.
float SDLGLWindow::contentScale() const {
    const int points = widthInPoints();
    return points > 0 ? static_cast<float>(widthInPixels()) / static_cast<float>(points) : 1.0f;
}

bool SDLGLWindow::headlessFromEnvironment() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

// A variable that is set but empty does not count. Any driver name does, "offscreen" included.
bool SDLGLWindow::displayFromEnvironment() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Holds the video subsystem only for the query, so it works before any window exists. On failure
// the outputs keep their old values.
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
    // The drawable size is in pixels and can exceed the window size in points on a high-DPI
    // display.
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

// Four bytes per pixel in R, G, B, A order, with the bottom row first as GL counts y upwards. The
// context must be current.
std::vector<uint8_t> SDLGLWindow::readPixels(int x, int y, int width, int height) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    // Rows are packed without padding, matching the vector's size; the setting stays in the GL
    // state afterwards.
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace ge
