#pragma once
// The X errors of an X11 window's presents, caught for the window's life
// without waiting for the X server: each present's requests are known by
// their serial numbers, and an error of one of them is kept whenever Xlib
// reads it: within the present where the present itself waits for the
// server (Mesa's copy through memory shared with the server does), else at
// a later read, at the latest when the next frame asks (refusal), which
// reads what has come without waiting. Errors of other requests go on to
// the handler set before (X11ErrorCatcher).
//
//   X11PresentErrors errors(display);  // with the window
//   errors.presentStarts(); ... the present's requests ...; errors.presentEnded();
//   ... the next frame: if (!errors.refusal().empty()) it is drawn whole
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/window/X11ErrorCatcher.h"

namespace ge {

class X11PresentErrors : public X11ErrorCatcher {
public:
    explicit X11PresentErrors(_XDisplay* display);

    // Around a present's requests. presentEnded sends them on (a flush, no
    // wait).
    void presentStarts();
    void presentEnded();
    // The first error of a present that has come since the last call, in
    // words; empty when none. Reads what the X server has sent by now,
    // without waiting.
    std::string refusal();

private:
    bool take(const Error& error) override;

    // The serials of a present's requests, first to last.
    struct Span {
        unsigned long first, last;
    };
    // The presents whose errors may still come (the X server's answers read
    // so far end before their last request). Past kKeptSpans, the oldest two
    // are taken as one, the requests between them included.
    static constexpr std::size_t kKeptSpans = 8;
    std::vector<Span> _spans;
    bool _presenting = false;
    unsigned long _presentFirst = 0;
    std::optional<Error> _refused;
};

}  // namespace ge
