/*
 * Ties the application's life to the window system's events: the constructor connects the event
 * pump to the main run loop, launch() hands over to the delegate and run() stays in the loop until
 * terminate(). Minimising and restoring switch between background and foreground, which sound and
 * the delegate are told of. The screen's size and orientation are process-wide values, apart from
 * any one application.
 */
#include "platform/linux/app/PlatformApplication.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/AudioSession.h"
#include "platform/linux/app/NotificationCenter.h"
#include "platform/linux/app/RunLoop.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "platform/linux/window/SDLEventPump.h"
#include "platform/linux/window/SDLGLWindow.h"

namespace ge {

namespace {
PlatformApplication* s_shared = nullptr;
Size s_screenSize;
int s_orientation = 1;

constexpr float kPortraitAspect = 3.0f / 4.0f;
constexpr float kScreenShare = 0.9f;  // of the desktop's usable height
const Rect kDefaultScreen(0, 0, 768, 1024);
}  // namespace

const char* const PlatformApplication::kDidEnterBackgroundNotification = "PlatformApplicationDidEnterBackground";

PlatformApplication* PlatformApplication::shared() { return s_shared; }

PlatformApplication::PlatformApplication(const std::string& name) : _name(name) {
    if (s_shared) log("PlatformApplication: a second application replaces the first");
    s_shared = this;
    // A new application starts in the foreground, whatever one before ended in.
    AudioDevice::setApplicationInBackground(false);
    // Without a pump the object still exists, but launch() returns false and run() returns 1.
    _pump = SDLEventPump::create();
    if (_pump) {
        _pump->setAppHandler(this);
        RunLoop::main()->setEventSource(_pump.get());
    }
}

PlatformApplication::~PlatformApplication() {
    // The sound server's news and the outputs end while the loop they post
    // to still exists.
    AudioSession::shutdown();
    // The fonts loaded ahead: their thread ends before the process's exit
    // handlers free what it uses.
    PangoTextRenderer::endPreparation();
    // Sound opened after the application (another one's, in the same
    // process) is not held in the background this one ended in.
    AudioDevice::setApplicationInBackground(false);
    // The loop goes before the pump, because it was given a bare pointer to it as its event
    // source.
    RunLoop::destroyMain();
    _pump.reset();
    // A later application may have taken the place already, and then keeps it.
    if (s_shared == this) s_shared = nullptr;
}

// The delegate is kept as a bare pointer and called until terminate(), so it must live that long.
bool PlatformApplication::launch(PlatformApplicationDelegate* delegate) {
    _delegate = delegate;
    if (!_pump || !_delegate) return false;
    return _delegate->didFinishLaunching();
}

int PlatformApplication::run() {
    if (!_pump) return 1;
    // When terminate() was called during launch, the loop is not entered at all.
    if (!_terminated) RunLoop::main()->run();
    return 0;
}

void PlatformApplication::terminate() {
    if (_terminated) return;
    // Set first, so a call from within the delegate's callbacks returns at once and the delegate
    // hears of the end only once.
    _terminated = true;
    // The delegate passes through the background before willTerminate(), unless it is there
    // already.
    if (!_inBackground) enterBackground();
    if (_delegate) _delegate->willTerminate();
    RunLoop::main()->stop();
}

void PlatformApplication::onMinimised() {
    if (_inBackground || _terminated) return;
    enterBackground();
}

void PlatformApplication::enterBackground() {
    _inBackground = true;
    // Sound is told first, then the delegate, and the observers of the notification last.
    AudioDevice::setApplicationInBackground(true);
    if (_delegate) _delegate->didEnterBackground();
    NotificationCenter::getInstance()->postNotification(kDidEnterBackgroundNotification);
}

void PlatformApplication::onRestored() {
    // Ignores a restore without a minimise before it, and a terminated application stays in the
    // background.
    if (!_inBackground || _terminated) return;
    _inBackground = false;
    AudioDevice::setApplicationInBackground(false);
    if (_delegate) _delegate->willEnterForeground();
}

void PlatformApplication::onCloseRequested() { terminate(); }

Rect PlatformApplication::getMainScreenBounds() {
    // A size given to setMainScreenSize() wins over the desktop's when both sides are above zero.
    if (s_screenSize.width > 0 && s_screenSize.height > 0) {
        return Rect(0, 0, s_screenSize.width, s_screenSize.height);
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (SDLGLWindow::headlessFromEnvironment() || !SDLGLWindow::usableDisplayBounds(x, y, w, h)) {
        return kDefaultScreen;
    }
    // At most 1024 high: a usable area of 1920 by 1440 gives 768 by 1024.
    float height = std::min(static_cast<float>(h) * kScreenShare, kDefaultScreen.size.height);
    float width = height * kPortraitAspect;
    // Too narrow a desktop sets the width instead: 600 by 1440 gives 600 by 800, which keeps the
    // 3:4 shape.
    if (width > static_cast<float>(w)) {
        width = static_cast<float>(w);
        height = width / kPortraitAspect;
    }
    // Cut to whole pixels, so the result does not exceed the usable area.
    return Rect(0, 0, static_cast<float>(static_cast<int>(width)), static_cast<float>(static_cast<int>(height)));
}

void PlatformApplication::setMainScreenSize(const Size& size) { s_screenSize = size; }

int PlatformApplication::getStatusBarOrientation() { return s_orientation; }

void PlatformApplication::setStatusBarOrientation(int orientation) { s_orientation = orientation; }

}  // namespace ge
