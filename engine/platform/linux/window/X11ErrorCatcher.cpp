#include "platform/linux/window/X11ErrorCatcher.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

namespace {

// The catcher made last; each one links to the one made before it.
X11ErrorCatcher* g_lastCatcher = nullptr;
// Xlib's handler before the first catcher of those living.
XErrorHandler g_handlerBefore = nullptr;

}  // namespace

X11ErrorCatcher::X11ErrorCatcher(_XDisplay* display) : _display(display), _before(g_lastCatcher) {
    if (!g_lastCatcher) g_handlerBefore = XSetErrorHandler(reinterpret_cast<XErrorHandler>(&X11ErrorCatcher::onError));
    g_lastCatcher = this;
}

X11ErrorCatcher::~X11ErrorCatcher() {
    for (X11ErrorCatcher** link = &g_lastCatcher; *link; link = &(*link)->_before) {
        if (*link == this) {
            *link = _before;
            break;
        }
    }
    if (g_lastCatcher) return;
    const XErrorHandler current = XSetErrorHandler(g_handlerBefore);
    // A handler set over this one and not yet taken back stays.
    if (current != reinterpret_cast<XErrorHandler>(&X11ErrorCatcher::onError)) XSetErrorHandler(current);
}

int X11ErrorCatcher::onError(_XDisplay* display, void* event) {
    const XErrorEvent& x = *static_cast<XErrorEvent*>(event);
    const Error error{x.serial, x.error_code, x.request_code, x.minor_code};
    for (X11ErrorCatcher* catcher = g_lastCatcher; catcher; catcher = catcher->_before) {
        if (catcher->_display == display && catcher->take(error)) return 0;
    }
    return g_handlerBefore ? g_handlerBefore(display, static_cast<XErrorEvent*>(event)) : 0;
}

std::string X11ErrorCatcher::describe(_XDisplay* display, const Error& error) {
    char text[160] = {};
    XGetErrorText(display, error.code, text, sizeof text);
    return std::string(text) + ", request " + std::to_string(error.major) + "." + std::to_string(error.minor);
}

_XDisplay* X11ErrorCatcher::displayOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace ge
