#pragma once
// Xlib's error handler while any catcher lives: an X error goes to the
// catcher of its display that takes its request (the one made last asked
// first), which keeps it instead of ending the process (Xlib's own handler
// prints "X Error of failed request" and exits). An error no catcher takes
// goes on to the handler that was set before the first catcher (SDL's,
// Xlib's). Catchers may end in any order; the handler before them is set
// again when the last one ends.
#include <string>

struct _XDisplay;

namespace ge {

class X11ErrorCatcher {
public:
    X11ErrorCatcher(const X11ErrorCatcher&) = delete;
    X11ErrorCatcher& operator=(const X11ErrorCatcher&) = delete;

    // An X error as the server sent it.
    struct Error {
        unsigned long serial = 0;  // of the request that failed
        unsigned char code = 0, major = 0, minor = 0;
    };
    // In words: "BadValue (integer parameter out of range for operation),
    // request 130.3".
    static std::string describe(_XDisplay* display, const Error& error);

    // The X display of a window of SDL's x11 driver (an SDL_Window); null
    // for a window of another driver.
    static _XDisplay* displayOf(void* sdlWindow);

protected:
    explicit X11ErrorCatcher(_XDisplay* display);
    virtual ~X11ErrorCatcher();
    // Whether an error of a request of this catcher's display is its own;
    // it keeps it then.
    virtual bool take(const Error& error) = 0;
    _XDisplay* display() const { return _display; }

private:
    static int onError(_XDisplay* display, void* event);

    _XDisplay* _display;
    X11ErrorCatcher* _before;  // the catcher made before this one, still living
};

}  // namespace ge
