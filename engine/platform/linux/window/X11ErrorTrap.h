#pragma once
// The X errors of the requests one X display sends while the trap lives,
// kept instead of ending the process (Xlib's own handler prints "X Error of
// failed request" and exits). Errors of other requests and of other displays
// go on to the handler that was set before (SDL's, Xlib's).
//
//   X11ErrorTrap trap(display);
//   ... requests ...
//   if (trap.failed()) log("... %s", trap.error().c_str());
#include <string>

struct _XDisplay;

namespace ge {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether a request sent since the trap was set failed. Waits for the
    // server to have handled every request sent (one round trip): an error
    // comes back in its own time.
    bool failed();
    // The first error kept, in words ("BadValue (integer parameter out of
    // range for operation), request 130.3"); empty when none.
    std::string error() const;

    // The X display of a window of SDL's x11 driver (an SDL_Window); null
    // for a window of another driver.
    static _XDisplay* displayOf(void* sdlWindow);

private:
    static int onError(_XDisplay* display, void* event);

    _XDisplay* _display;
    unsigned long _firstRequest;
    int (*_previous)(_XDisplay*, void*);
    X11ErrorTrap* _outer;
    bool _failed = false;
    unsigned char _code = 0, _major = 0, _minor = 0;
};

}  // namespace ge
