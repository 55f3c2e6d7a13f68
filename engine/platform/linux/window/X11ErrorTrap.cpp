#include "platform/linux/window/X11ErrorTrap.h"

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

X11ErrorTrap::X11ErrorTrap(_XDisplay* display)
    : X11ErrorCatcher(display), _firstRequest(display ? NextRequest(display) : 0) {}

bool X11ErrorTrap::take(const Error& error) {
    if (error.serial < _firstRequest) return false;
    if (!_error) _error = error;
    return true;
}

bool X11ErrorTrap::failed() {
    if (display()) XSync(display(), False);
    return _error.has_value();
}

std::string X11ErrorTrap::error() const { return _error ? describe(display(), *_error) : std::string(); }

}  // namespace ge
