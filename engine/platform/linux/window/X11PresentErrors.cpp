#include "platform/linux/window/X11PresentErrors.h"

#include <algorithm>

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>

namespace ge {

X11PresentErrors::X11PresentErrors(_XDisplay* display) : X11ErrorCatcher(display) {}

void X11PresentErrors::presentStarts() {
    // Xlib learns the serial that others of the connection (Mesa's EGL
    // through xcb) took since its own last request when it flushes.
    XFlush(display());
    _presentFirst = NextRequest(display());
    _presenting = true;
}

void X11PresentErrors::presentEnded() {
    XFlush(display());
    _presenting = false;
    const unsigned long last = NextRequest(display()) - 1;
    if (last < _presentFirst) return;  // no request
    if (_spans.size() == kKeptSpans) {
        _spans[1].first = _spans[0].first;
        _spans.erase(_spans.begin());
    }
    _spans.push_back({_presentFirst, last});
}

bool X11PresentErrors::take(const Error& error) {
    const bool ours = (_presenting && error.serial >= _presentFirst) ||
                      std::any_of(_spans.begin(), _spans.end(), [&](const Span& span) {
                          return error.serial >= span.first && error.serial <= span.last;
                      });
    if (ours && !_refused) _refused = error;
    return ours;
}

std::string X11PresentErrors::refusal() {
    // Xlib over xcb reads in a flush too: after sending what is buffered it
    // reads whatever the X server has sent by now, without waiting, so an
    // error that came goes to the handler and the last request processed
    // moves on. (XEventsQueued would not read while events wait in Xlib's
    // queue.)
    XFlush(display());
    // An error comes before any answer to a later request.
    const unsigned long answered = LastKnownRequestProcessed(display());
    _spans.erase(std::remove_if(_spans.begin(), _spans.end(), [&](const Span& span) { return span.last <= answered; }),
                 _spans.end());
    if (!_refused) return {};
    const std::string words = describe(display(), *_refused);
    _refused.reset();
    return words;
}

}  // namespace ge
