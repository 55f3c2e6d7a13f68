#include "platform/device/GEDirectorCaller.h"

#include <algorithm>
#include <climits>

#include "base/Services.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"
#include "platform/linux/app/DisplayLink.h"
#include "platform/linux/app/RunLoop.h"

namespace ge {

namespace {
GEDirectorCaller* s_sharedDirectorCaller = nullptr;
}  // namespace

GEDirectorCaller* GEDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedDirectorCaller) s_sharedDirectorCaller = new GEDirectorCaller();
    return s_sharedDirectorCaller;
}

void GEDirectorCaller::destroy() {
    GEDirectorCaller* caller = s_sharedDirectorCaller;
    s_sharedDirectorCaller = nullptr;
    delete caller;
}

GEDirectorCaller::~GEDirectorCaller() { stopMainLoop(); }

void GEDirectorCaller::startMainLoop() {
    stopMainLoop();
    _displayLink = new DisplayLink([this](DisplayLink* link) { doCaller(link); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(RunLoop::main());
}

void GEDirectorCaller::stopMainLoop() {
    if (!_displayLink) return;
    _displayLink->invalidate();
    delete _displayLink;
    _displayLink = nullptr;
}

void GEDirectorCaller::setAnimationInterval(double seconds) {
    // Truncated; below one refresh (or not a number) is every refresh.
    const double refreshes = seconds * DisplayLink::kRefreshesPerSecond;
    _interval = refreshes >= 1.0 ? static_cast<int>(std::min(refreshes, double(INT_MAX))) : 1;
    startMainLoop();
}

void GEDirectorCaller::doCaller(DisplayLink* displayLink) {
    (void)displayLink;
    Services* services = Services::getInstance();
    if (GLView* view = services->getOpenGLView()) {
        if (GEEAGLView* surface = view->getEAGLView()) surface->makeContextCurrent();
    }
    // The main loop may destroy this caller (the director's purge ends the
    // GL view), so nothing of it is used afterwards.
    services->mainLoop();
}

}  // namespace ge
