/*
 * Holds the caller back after a swap until the GL driver has finished the frame before, by means
 * of one EGL fence carried from call to call. The first swap looks up the fence functions and
 * settles the state for good; each later swap waits on the stored fence, destroys it and puts a
 * new one into the command stream, so at most one fence is owned at a time. The display is
 * remembered so that the fence can be destroyed without asking for the current one.
 */
#include "platform/linux/FramePacer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "base/Log.h"
#include "platform/ExtensionList.h"

namespace ge {

namespace {

struct FenceFunctions {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
};

const FenceFunctions& fences() {
    static const FenceFunctions f = [] {
        FenceFunctions r;
        r.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        r.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        r.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        return r;
    }();
    return f;
}

}  // namespace

FramePacer::~FramePacer() { reset(); }

bool FramePacer::prepare() {
    if (_state != State::UNKNOWN) return _state == State::PACING;
    EGLDisplay display = eglGetCurrentDisplay();
    const FenceFunctions& f = fences();
    if (display == EGL_NO_DISPLAY || !extensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync") || !f.create || !f.destroy ||
        !f.wait) {
        _state = State::UNAVAILABLE;
        log("GL: the driver has no fences; frames are not paced");
        return false;
    }
    _display = display;
    _state = State::PACING;
    return true;
}

void FramePacer::frameSwapped() {
    if (!prepare()) return;
    const FenceFunctions& f = fences();
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    if (_previous) {
        // The flush bit sends the fence itself to the driver first; without it a wait with no time
        // limit might never end.
        f.wait(display, static_cast<EGLSyncKHR>(_previous), EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        f.destroy(display, static_cast<EGLSyncKHR>(_previous));
        _previous = nullptr;
    }
    EGLSyncKHR fence = f.create(display, EGL_SYNC_FENCE_KHR, nullptr);
    if (fence != EGL_NO_SYNC_KHR) _previous = fence;
}

void FramePacer::reset() {
    if (!_previous) return;
    fences().destroy(static_cast<EGLDisplay>(_display), static_cast<EGLSyncKHR>(_previous));
    _previous = nullptr;
}

}  // namespace ge
