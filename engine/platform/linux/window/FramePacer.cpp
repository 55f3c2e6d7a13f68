/*
 * Paces frames with a single outstanding fence: each swap waits for the fence the swap before it
 * left, destroys it and leaves a new one. The fence calls go through a table of function pointers,
 * filled from EGL at the first swap unless the constructor was given one. Whether fences exist is
 * decided once and kept in the state.
 */
#include "platform/linux/window/FramePacer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "base/Log.h"
#include "gl/ExtensionList.h"

namespace ge {

namespace {

struct EGLFenceFunctions {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
};

const EGLFenceFunctions& eglFences() {
    static const EGLFenceFunctions f = [] {
        EGLFenceFunctions r;
        r.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        r.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        r.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        return r;
    }();
    return f;
}

FramePacer::Fences eglFenceCalls() {
    FramePacer::Fences f;
    f.create = [](void* display) -> void* {
        EGLSyncKHR fence = eglFences().create(static_cast<EGLDisplay>(display), EGL_SYNC_FENCE_KHR, nullptr);
        return fence == EGL_NO_SYNC_KHR ? nullptr : fence;
    };
    f.wait = [](void* display, void* fence, uint64_t timeoutNs) {
        // The flush bit sends the fence to the driver first; unflushed, it might never signal and
        // the wait would run out. A timeout and an error both come back as false.
        return eglFences().wait(static_cast<EGLDisplay>(display), static_cast<EGLSyncKHR>(fence),
                                EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeoutNs) == EGL_CONDITION_SATISFIED_KHR;
    };
    f.destroy = [](void* display, void* fence) {
        eglFences().destroy(static_cast<EGLDisplay>(display), static_cast<EGLSyncKHR>(fence));
    };
    return f;
}

}  // namespace

// Starting as PACING makes prepare() return at once, so the given calls are not replaced by EGL's.
FramePacer::FramePacer(const Fences& fences, void* display)
    : _state(State::PACING), _fences(fences), _display(display) {}

FramePacer::~FramePacer() { reset(); }

bool FramePacer::prepare() {
    if (_state != State::UNKNOWN) return _state == State::PACING;
    EGLDisplay display = eglGetCurrentDisplay();
    const EGLFenceFunctions& f = eglFences();
    // The extension string is asked as well because eglGetProcAddress may return a pointer for a
    // function the display does not support.
    if (display == EGL_NO_DISPLAY || !extensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync") ||
        !f.create || !f.destroy || !f.wait) {
        _state = State::UNAVAILABLE;
        log("GL: the driver has no fences; frames are not paced");
        return false;
    }
    _fences = eglFenceCalls();
    _display = display;
    _state = State::PACING;
    return true;
}

void FramePacer::frameSwapped() {
    if (!prepare()) return;
    if (_previous) {
        const uint64_t timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(kMaxWait).count();
        if (!_fences.wait(_display, _previous, timeout)) {
            // Every timeout is counted, but only the first is logged.
            if (_timeouts++ == 0) {
                log("GL: a frame was not drawn within %lld ms; frames go on without waiting for it",
                    static_cast<long long>(kMaxWait.count()));
            }
        }
        // Destroyed even after a timeout, so fences do not pile up behind a slow GPU.
        _fences.destroy(_display, _previous);
        _previous = nullptr;
    }
    // Null when no fence could be made; the next swap then skips its wait.
    _previous = _fences.create(_display);
}

void FramePacer::reset() {
    if (!_previous) return;
    _fences.destroy(_display, _previous);
    _previous = nullptr;
}

}  // namespace ge
