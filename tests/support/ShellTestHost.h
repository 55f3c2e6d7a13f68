#pragma once
// Runs the application's real launch path headless: the platform
// application on SDL's offscreen driver, the shell's launch callback, the
// main run loop with its display link, all on a manual clock. frame() moves
// the clock to the display link's next call and runs one turn of the loop,
// so every frame has a known time step. Input and life-cycle changes go in
// as window-system events and are handled at once.
//
//   AppDelegate app;                  // the one application object
//   ShellTestHost host;
//   ASSERT_TRUE(host.launch(std::make_unique<AppController>(), {640, 960}));
//   host.frame(3);
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "support/FrameTestSupport.h"
#include "support/GLTestContext.h"
#include "math/Geometry.h"
#include "platform/linux/app/PlatformApplication.h"

namespace ge {
class GEEAGLView;
class PlatformWindow;
}

namespace ge::test {

// The least a shell does at launch: a window showing a surface view (RGBA8,
// depth and stencil) whose GL view the director draws through. With an
// overlay tag, a plain container view of that tag covers the surface, as the
// game's shell places one for what is shown over the game.
class SurfaceShell : public PlatformApplicationDelegate {
public:
    explicit SurfaceShell(int overlayTag = 0);
    ~SurfaceShell() override;
    bool didFinishLaunching() override;

private:
    int _overlayTag;
    std::unique_ptr<PlatformWindow> _window;
};

class ShellTestHost {
public:
    ShellTestHost();
    ~ShellTestHost();
    ShellTestHost(const ShellTestHost&) = delete;
    ShellTestHost& operator=(const ShellTestHost&) = delete;

    // A main screen of `screen` points (the shell sizes its window by it),
    // then the controller's launch. The controller is kept until shutDown.
    bool launch(std::unique_ptr<PlatformApplicationDelegate> controller, const Size& screen);
    // Cancels touches still down, ends the director (with its GL view and
    // display link), runs `beforeTheShell` (the window and its GL context
    // still exist: the game's services end there, as at the game's exit),
    // then ends the shell and the platform application. Also run by the
    // destructor.
    void shutDown(const std::function<void()>& beforeTheShell = {});

    // n display-link calls, each after the clock moved to its time. Without a
    // display link the clock stands still and only a turn runs.
    void frame(int n = 1);
    // From now on the clock follows the wall clock: frame() waits until the
    // display link's time has come, and a frame that comes late finds the
    // clock at the time of now, as a display link on a busy machine does.
    // Off, the clock is moved by frame() and the steps alone again.
    void followWallClock(bool on = true);
    // One turn of the run loop at the current time.
    void pump();
    // With a timer, each frame of frame() is timed: its wall time, the GL
    // driver's drawing included (glFinish), goes to the timer. Empty: none.
    void setFrameTimer(std::function<void(std::chrono::nanoseconds)> timer) { _frameTimer = std::move(timer); }

    // The mouse, in window pixels: press, drag, release.
    void mouseDown(float x, float y);
    void mouseDrag(float x, float y);
    void mouseUp(float x, float y);
    // A touch-screen finger, in window pixels.
    void fingerDown(int64_t finger, float x, float y);
    void fingerMove(int64_t finger, float x, float y);
    void fingerUp(int64_t finger, float x, float y);
    // A key by its EventKeyboard code, pressed or released.
    void key(int keyCode, bool down = true);
    void loseFocus();
    // A new window size in points, as a window manager gives it.
    void resizeWindow(int width, int height);
    // Minimise (background), restore (foreground), close.
    void enterBackground();
    void enterForeground();
    void closeWindow();

    // RGBA of the pixel at (x, y) of the surface, y counted from the top.
    RGBA pixelAt(int x, int y) const;

    PlatformApplication* platform() const { return _platform.get(); }
    PlatformApplicationDelegate* controller() const { return _controller.get(); }
    // The director's surface view, null before launch.
    GEEAGLView* surface() const;
    FakeClock& clock() { return _clock; }

private:
    uint32_t windowId() const;
    float contentScale() const;

    FakeClock _clock;
    bool _wallClock = false;
    std::chrono::steady_clock::time_point _wallStart;
    int64_t _clockStart = 0;
    std::function<void(std::chrono::nanoseconds)> _frameTimer;
    std::unique_ptr<PlatformApplication> _platform;
    std::unique_ptr<PlatformApplicationDelegate> _controller;
};

}  // namespace ge::test
