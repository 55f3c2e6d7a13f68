#pragma once
// A window with an OpenGL ES 2.0 context, made with SDL2. With `headless` set it
// uses SDL's offscreen video driver (EGL pbuffer on Mesa): real GL, no display.
// Otherwise it opens on the driver SDL_VIDEODRIVER names, else on the
// desktop's display that DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) names,
// in that order; never on the offscreen driver unless asked, so a display
// that cannot be opened is a failure, not a window nobody sees.
// This is the Linux layer underneath the GL surface; nothing outside
// engine/platform/linux includes SDL or EGL.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/window/FramePacer.h"
#include "platform/linux/window/GLXCopyPresenter.h"
#include "platform/linux/window/WindowSizeWatch.h"
#include "platform/linux/window/X11PresentErrors.h"

namespace ge {

struct SDLGLWindowConfig {
    std::string title = "window";
    // Position in screen points; centred when negative.
    int x = -1;
    int y = -1;
    int width = 320;
    int height = 240;
    bool headless = false;  // offscreen driver, nothing shown
    bool visible = true;    // ignored when headless
    bool resizable = false;
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class SDLGLWindow {
public:
    // Opens the window and its context, makes the context current and loads the
    // GL function table. Null (with a log line) when any step fails.
    static std::unique_ptr<SDLGLWindow> create(const SDLGLWindowConfig& config);
    // What the last failure of the video, a window or its context was, in
    // SDL's words (its log line without "SDL: "); empty when none failed.
    static const std::string& lastFailure();
    // When the last start of SDL's video failed for want of a display: which
    // displays could not be opened (the X display ":99" (DISPLAY) cannot be
    // opened), or that none is named. Empty otherwise.
    static const std::string& displayProblem();
    // After such a failure: whether a display that the environment names and
    // the start did not try opens (WAYLAND_DISPLAY, when SDL_VIDEODRIVER
    // asked for x11), one where a message box can show.
    static bool untriedDisplayOpens();
    ~SDLGLWindow();

    SDLGLWindow(const SDLGLWindow&) = delete;
    SDLGLWindow& operator=(const SDLGLWindow&) = delete;

    bool makeCurrent();
    // Shows the back buffer, telling the window system what changed where it
    // takes that (see setSwapDamage). On an offscreen surface, which no
    // display paces, it then waits until the frame before this one has been
    // drawn (FramePacer), so that the driver never queues more than one frame.
    void swapBuffers();
    // Swaps since the back buffer last held a drawn frame: 1 when it holds
    // the frame before, 0 when its contents are unknown. An offscreen surface
    // keeps its one buffer; a window answers through EGL_EXT_buffer_age,
    // through a swap that preserves the buffer, or keeps it when shown by
    // copy; 0 after a size change since the last swap, whether the game has
    // read it or not (WindowSizeWatch).
    int bufferAge();
    // What the back buffer holds after a swap, for drawing frames only where
    // they changed. Asking for it the first time sets a window without a
    // buffer age to preserve its back buffer where its EGL config offers that.
    enum class BackBuffer {
        ONE_BUFFER,  // an offscreen surface: one buffer, which swaps leave alone
        AGED,        // EGL_EXT_buffer_age tells
        PRESERVED,   // the swap keeps it (EGL_SWAP_BEHAVIOR_PRESERVED_BIT)
        // Never swapped: each present copies where the frame changed to the
        // window (GLX_MESA_copy_sub_buffer), so it keeps the frame.
        SHOWN_BY_COPY,
        UNKNOWN,     // nothing known
    };
    BackBuffer backBuffer();
    // The rectangles the next swap changes, {x, y, width, height} each in
    // pixels with the origin at the bottom left; empty: all. Given to a
    // window of the X11 driver with EGL_KHR/EXT_swap_buffers_with_damage;
    // a window shown by copy (SHOWN_BY_COPY) copies only them; else the
    // whole frame is shown.
    void setSwapDamage(const std::vector<int>& rects) { _swapDamage = rects; }
    // Swaps per display refresh that a swap waits for: 0 shows each frame at
    // once (frames timed back to back are then not paced by the display,
    // whose wait SDL's Wayland driver otherwise takes in each swap). The
    // context must be current; false when the driver refuses.
    bool setSwapInterval(int interval);
    void show(const std::string& title);
    // SDL's id of the window: the key of its input events.
    uint32_t windowId() const;
    // Pixels per point of the drawable (1 where they are the same).
    float contentScale() const;
    int widthInPixels() const;
    int heightInPixels() const;
    // Window size in screen points (differs from pixels on high-density screens).
    int widthInPoints() const;
    int heightInPoints() const;
    // RGBA8 pixels of the given rectangle of the back buffer, bottom row first.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;
    bool isHeadless() const { return _headless; }
    // Whether the X11 window's context is GLX's (see X11Interface.h): the
    // window then tells neither a buffer age nor a preserved back buffer.
    bool drawsThroughGLX() const { return _throughGLX; }
    // For an X11 window: through which interface it is drawn, what draws
    // behind it and why ("drawn through GLX, whose renderer (...) draws in
    // software, on an X server without DRI3: ..."); empty otherwise.
    const std::string& x11Interface() const { return _x11Interface; }
    // What the presents of an X11 window did: copies, swaps, and those the
    // X server refused (an X error, caught without waiting for the server
    // and read by the next frame at the latest, which is then drawn whole).
    struct PresentCounts {
        long long copies = 0;
        long long swaps = 0;
        long long refused = 0;
    };
    PresentCounts presentCounts() const;
    // Whether swaps wait for the frame before (surfaces of the offscreen
    // driver; known after the first swap).
    bool pacesFrames() const { return _pacer.pacing(); }
    // Opaque handles for the rest of the Linux layer.
    void* sdlWindow() const { return _window; }
    void* glContext() const { return _context; }

    // Resolves a GL entry point through SDL (valid once a context exists).
    static void* getProcAddress(const char* name);

    // The name of the video driver SDL runs on ("x11", "wayland",
    // "offscreen"); empty while its video is not started.
    static std::string videoDriver();
    // True when SDL runs on its offscreen driver (SDL_VIDEODRIVER=offscreen).
    static bool headlessFromEnvironment();
    // True when the environment names a video driver for SDL (SDL_VIDEODRIVER)
    // or a desktop's display (DISPLAY or WAYLAND_DISPLAY), set and not empty.
    static bool displayFromEnvironment();
    // The usable area of the first display, in points; false without one.
    static bool usableDisplayBounds(int& x, int& y, int& width, int& height);

private:
    SDLGLWindow() = default;
    // Opens the window and its context (create, once).
    static std::unique_ptr<SDLGLWindow> open(const SDLGLWindowConfig& config);
    void* _window = nullptr;
    void* _context = nullptr;
    void probeSurface();
    bool _askedToPreserve = false;

    bool _headless = false;
    bool _throughGLX = false;
    bool _offscreen = false;  // made on the offscreen driver: no display paces it
    FramePacer _pacer;
    // What the surface offers, known after probeSurface.
    bool _probed = false;
    bool _hasBufferAge = false;
    bool _preservesBuffer = false;
    void* _swapWithDamage = nullptr;  // eglSwapBuffersWithDamageKHR or EXT
    // A window drawn through EGL: whether it kept the size of its last swap.
    std::unique_ptr<WindowSizeWatch> _sizeWatch;
    // Where GLX copies parts of the back buffer to the window; presents go
    // through it once backBuffer() answered SHOWN_BY_COPY.
    std::unique_ptr<GLXCopyPresenter> _copyPresenter;
    bool _showsByCopy = false;
    std::string _x11Interface;
    // An X11 window's: its presents' errors are caught.
    std::unique_ptr<X11PresentErrors> _presentErrors;
    // Notes a present the X server refused, read by now: the next frame is
    // drawn whole.
    void noteRefusedPresent();
    // Swaps and refusals; the copy presenter's copies and swaps are added.
    PresentCounts _presentCounts;
    // The X server refused a present: the next frame's back buffer is unknown.
    bool _frameLost = false;
    long long _swaps = 0;
    std::vector<int> _swapDamage;
};

// SDL's video started as a window would start it, and held while the
// object lives: the windows made meanwhile share it, and a program learns at
// once whether its display opens (SDLGLWindow::displayProblem).
class DisplayConnection {
public:
    explicit DisplayConnection(bool headless = SDLGLWindow::headlessFromEnvironment());
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool isOpen() const { return _open; }

private:
    bool _open;
};

}  // namespace ge
