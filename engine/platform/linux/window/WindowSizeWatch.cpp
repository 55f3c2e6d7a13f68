#include "platform/linux/window/WindowSizeWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

namespace {

// A size change of the window that SDL has not read yet: a ConfigureNotify
// with another size than the one given, in the connection's queue.
struct PendingSize {
    Window window;
    int width, height;
    bool found;
};

// Looks at every queued event, takes none (SDL reads them).
Bool notesOtherSize(Display*, XEvent* event, XPointer argument) {
    auto* pending = reinterpret_cast<PendingSize*>(argument);
    const XConfigureEvent& configure = event->xconfigure;
    if (event->type == ConfigureNotify && configure.window == pending->window &&
        (configure.width != pending->width || configure.height != pending->height)) {
        pending->found = true;
    }
    return False;
}

}  // namespace

WindowSizeWatch::WindowSizeWatch(void* sdlWindow) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    _windowId = SDL_GetWindowID(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        _display = info.info.x11.display;
        _xWindow = info.info.x11.window;
    }
    SDL_AddEventWatch(&WindowSizeWatch::onEvent, this);
}

WindowSizeWatch::~WindowSizeWatch() { SDL_DelEventWatch(&WindowSizeWatch::onEvent, this); }

int WindowSizeWatch::onEvent(void* self, SDL_Event* event) {
    auto* watch = static_cast<WindowSizeWatch*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == watch->_windowId &&
        (event->window.event == SDL_WINDOWEVENT_RESIZED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        ++watch->_sizeChanges;
    }
    return 0;
}

void WindowSizeWatch::swapped(int width, int height) {
    _swapped = true;
    _swappedWidth = width;
    _swappedHeight = height;
    _sizeChangesAtSwap = _sizeChanges;
}

bool WindowSizeWatch::held(int width, int height) {
    if (!_swapped || width != _swappedWidth || height != _swappedHeight || _sizeChanges != _sizeChangesAtSwap) {
        return false;
    }
    if (!_display) return true;
    // The events queued in the connection, and those read from it now
    // without waiting: the back buffer took its size from an answer this
    // connection read, after every event the X server had sent before it.
    PendingSize pending{_xWindow, width, height, false};
    XEvent event;
    XCheckIfEvent(_display, &event, &notesOtherSize, reinterpret_cast<XPointer>(&pending));
    return !pending.found;
}

}  // namespace ge
