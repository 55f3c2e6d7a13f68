#pragma once
// The X errors of the requests one X display sends while the trap lives,
// kept instead of ending the process (X11ErrorCatcher). Errors of other
// requests and of other displays go on to the handler that was set before
// (SDL's, Xlib's).
//
//   X11ErrorTrap trap(display);
//   ... requests ...
//   if (trap.failed()) log("... %s", trap.error().c_str());
#include <optional>
#include <string>

#include "platform/linux/window/X11ErrorCatcher.h"

namespace ge {

class X11ErrorTrap : public X11ErrorCatcher {
public:
    explicit X11ErrorTrap(_XDisplay* display);

    // Whether a request sent since the trap was set failed. Waits for the
    // server to have handled every request sent (one round trip): an error
    // comes back in its own time.
    bool failed();
    // The first error kept, in words ("BadValue (integer parameter out of
    // range for operation), request 130.3"); empty when none.
    std::string error() const;

private:
    bool take(const Error& error) override;

    unsigned long _firstRequest;
    std::optional<Error> _error;
};

}  // namespace ge
