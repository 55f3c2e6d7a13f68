/*
 * Drives the platform application, the main run loop and the director from a test. A launch sets
 * the screen size, then creates the platform application and hands it the controller. frame()
 * moves the manual clock to the run loop's next fire time before it pumps. Input and window
 * changes are posted to the SDL event pump for the surface's window and handled by one pump
 * straight after. shutDown() takes everything apart in the reverse order, while the window still
 * exists.
 */
#include "support/ShellTestHost.h"

#include <algorithm>
#include <thread>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GLViewImpl.h"
#include "platform/linux/window/PlatformView.h"
#include "platform/linux/window/PlatformViewController.h"
#include "platform/linux/window/PlatformWindow.h"
#include "platform/linux/app/RunLoop.h"
#include "platform/linux/window/SDLEventPump.h"

namespace ge::test {

namespace {
const char* const kName = "shell test host";
}  // namespace

SurfaceShell::SurfaceShell(int overlayTag) : _overlayTag(overlayTag) {}

SurfaceShell::~SurfaceShell() = default;

// Without a surface view the launch fails before a controller is made or the director is given a
// GL view.
bool SurfaceShell::didFinishLaunching() {
    _window = std::make_unique<PlatformWindow>(PlatformApplication::getMainScreenBounds());
    GEEAGLView* view = GEEAGLView::viewWithFrame(_window->getFrame(), GEEAGLView::kColorFormatRGBA8,
                                                 GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
    if (!view) return false;
    auto* controller = new PlatformViewController();
    controller->setView(view);
    // Tag 0 means no overlay. The container takes the surface's frame, so it covers it whole.
    if (_overlayTag != 0) {
        PlatformView* container = PlatformView::create(view->getFrame());
        container->setTag(_overlayTag);
        view->addSubview(container);
    }
    _window->setRootViewController(controller);
    _window->makeKeyAndVisible();
    Director::getInstance()->setOpenGLView(GLViewImpl::createWithEAGLView(view));
    return true;
}

ShellTestHost::ShellTestHost() = default;

ShellTestHost::~ShellTestHost() { shutDown(); }

// The screen size comes first because a shell such as SurfaceShell sizes its window by the main
// screen's bounds during the launch.
bool ShellTestHost::launch(std::unique_ptr<PlatformApplicationDelegate> controller, const Size& screen) {
    PlatformApplication::setMainScreenSize(screen);
    _platform = std::make_unique<PlatformApplication>(kName);
    _controller = std::move(controller);
    return _platform->launch(_controller.get());
}

// A second call returns at once because the platform is gone, so the destructor may follow an
// explicit shutDown.
void ShellTestHost::shutDown(const std::function<void()>& beforeTheShell) {
    if (!_platform) return;
    if (surface()) {
        loseFocus();  // no touch stays down in the GL views' shared table
        Director* director = Director::getInstance();
        director->end();
        // Called by hand after end(), so the director's ending does not wait for another turn of
        // the run loop.
        director->mainLoop();
    }
    // Autoreleased objects go before the callback runs and before the controller is destroyed.
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (beforeTheShell) beforeTheShell();
    _controller.reset();
    _platform.reset();
    PlatformApplication::setMainScreenSize(Size::ZERO);
}

// Pairs the wall clock's present time with the manual clock's, in microseconds: 2 s and 500000 us
// become 2500000. frame() measures both from this pair.
void ShellTestHost::followWallClock(bool on) {
    _wallClock = on;
    _wallStart = std::chrono::steady_clock::now();
    _clockStart = static_cast<int64_t>(_clock.now.seconds) * 1000000 + _clock.now.microseconds;
}

void ShellTestHost::frame(int n) {
    for (int i = 0; i < n; ++i) {
        int64_t next = 0;
        if (RunLoop::main()->nextFireTime(next)) {
            if (_wallClock) {
                // With _clockStart 1000000 and next 1016667, this waits until 16667 us after
                // _wallStart. If 20000 us have passed by then, the clock goes to 1020000 instead;
                // max keeps it from falling short of the fire time.
                std::this_thread::sleep_until(_wallStart + std::chrono::microseconds(next - _clockStart));
                const auto elapsed = std::chrono::steady_clock::now() - _wallStart;
                next = std::max(next, _clockStart + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
            }
            // Splits microseconds into the clock's two fields: 1016667 becomes 1 s and 16667 us.
            _clock.now.seconds = static_cast<long>(next / 1000000);
            _clock.now.microseconds = static_cast<long>(next % 1000000);
        }
        if (!_frameTimer) {
            pump();
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        pump();
        // Waits for the GL driver to finish, so that its drawing falls inside the measured time.
        if (glFunctionsLoaded()) gl().Finish();
        _frameTimer(std::chrono::steady_clock::now() - started);
    }
}

void ShellTestHost::pump() { RunLoop::main()->runOnce(0); }

// Null too when the director has no GL view; windowId() then gives 0 and contentScale() 1.
GEEAGLView* ShellTestHost::surface() const {
    if (!_platform) return nullptr;
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getEAGLView() : nullptr;
}

uint32_t ShellTestHost::windowId() const {
    GEEAGLView* view = surface();
    return view ? view->windowId() : 0;
}

float ShellTestHost::contentScale() const {
    GEEAGLView* view = surface();
    return view ? view->getContentScaleFactor() : 1.0f;
}

void ShellTestHost::mouseDown(float x, float y) {
    // Window pixels become whole points, the fraction dropped: at scale 2, x = 101 gives 50.
    SDLEventPump::postMouseButton(windowId(), true, int(x / contentScale()), int(y / contentScale()));
    pump();
}

void ShellTestHost::mouseDrag(float x, float y) {
    SDLEventPump::postMouseMotion(windowId(), int(x / contentScale()), int(y / contentScale()));
    pump();
}

void ShellTestHost::mouseUp(float x, float y) {
    SDLEventPump::postMouseButton(windowId(), false, int(x / contentScale()), int(y / contentScale()));
    pump();
}

void ShellTestHost::key(int keyCode, bool down) {
    SDLEventPump::postKey(windowId(), keyCode, down);
    pump();
}

// Fingers are given in fractions of the window.
void ShellTestHost::fingerDown(int64_t finger, float x, float y) {
    // The position is divided by the surface's size: x = 160 on a width of 640 gives 0.25. Without
    // a surface the size 1 by 1 leaves it as it is.
    const Size size = surface() ? Size(float(surface()->getWidth()), float(surface()->getHeight())) : Size(1, 1);
    SDLEventPump::postFinger(windowId(), TouchPhase::BEGAN, finger, x / size.width, y / size.height);
    pump();
}

void ShellTestHost::fingerMove(int64_t finger, float x, float y) {
    const Size size = surface() ? Size(float(surface()->getWidth()), float(surface()->getHeight())) : Size(1, 1);
    SDLEventPump::postFinger(windowId(), TouchPhase::MOVED, finger, x / size.width, y / size.height);
    pump();
}

void ShellTestHost::fingerUp(int64_t finger, float x, float y) {
    const Size size = surface() ? Size(float(surface()->getWidth()), float(surface()->getHeight())) : Size(1, 1);
    SDLEventPump::postFinger(windowId(), TouchPhase::ENDED, finger, x / size.width, y / size.height);
    pump();
}

void ShellTestHost::loseFocus() {
    SDLEventPump::postWindowChange(windowId(), SDLEventPump::WindowChange::FOCUS_LOST);
    pump();
}

void ShellTestHost::enterBackground() {
    SDLEventPump::postWindowChange(windowId(), SDLEventPump::WindowChange::MINIMISED);
    pump();
}

void ShellTestHost::enterForeground() {
    SDLEventPump::postWindowChange(windowId(), SDLEventPump::WindowChange::RESTORED);
    pump();
}

void ShellTestHost::resizeWindow(int width, int height) {
    SDLEventPump::resizeWindow(windowId(), width, height);
    pump();
}

void ShellTestHost::closeWindow() {
    SDLEventPump::postWindowChange(windowId(), SDLEventPump::WindowChange::CLOSE);
    pump();
}

RGBA ShellTestHost::pixelAt(int x, int y) const {
    GEEAGLView* view = surface();
    if (!view) return RGBA{0, 0, 0, 0};
    // GL counts rows from the bottom, so the row is turned over: with a height of 960, y = 0 reads
    // row 959.
    const std::vector<uint8_t> p = view->readPixels(x, view->getHeight() - 1 - y, 1, 1);
    return RGBA{p[0], p[1], p[2], p[3]};
}

}  // namespace ge::test
