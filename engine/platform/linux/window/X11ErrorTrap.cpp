#include "platform/linux/window/X11ErrorTrap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

namespace {

// The trap set last; errors reach it through Xlib's one handler.
X11ErrorTrap* g_innermostTrap = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display)
    : _display(display), _firstRequest(display ? NextRequest(display) : 0), _outer(g_innermostTrap) {
    g_innermostTrap = this;
    _previous = reinterpret_cast<int (*)(_XDisplay*, void*)>(
        XSetErrorHandler(reinterpret_cast<XErrorHandler>(&X11ErrorTrap::onError)));
}

X11ErrorTrap::~X11ErrorTrap() {
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(_previous));
    g_innermostTrap = _outer;
}

int X11ErrorTrap::onError(_XDisplay* display, void* event) {
    const XErrorEvent& error = *static_cast<XErrorEvent*>(event);
    for (X11ErrorTrap* trap = g_innermostTrap; trap; trap = trap->_outer) {
        if (trap->_display != display || error.serial < trap->_firstRequest) continue;
        if (!trap->_failed) {
            trap->_failed = true;
            trap->_code = error.error_code;
            trap->_major = error.request_code;
            trap->_minor = error.minor_code;
        }
        return 0;
    }
    // The handler that was there before the first trap of the chain.
    X11ErrorTrap* outermost = g_innermostTrap;
    while (outermost && outermost->_outer) outermost = outermost->_outer;
    return outermost && outermost->_previous ? outermost->_previous(display, event) : 0;
}

bool X11ErrorTrap::failed() {
    if (_display) XSync(_display, False);
    return _failed;
}

std::string X11ErrorTrap::error() const {
    if (!_failed) return {};
    char text[160] = {};
    XGetErrorText(_display, _code, text, sizeof text);
    return std::string(text) + ", request " + std::to_string(_major) + "." + std::to_string(_minor);
}

_XDisplay* X11ErrorTrap::displayOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace ge
