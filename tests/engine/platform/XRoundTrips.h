#pragma once
// The round trips to the X server the test program has made: the requests
// whose reply or check it waited for through xcb, under Xlib's calls
// (XSync, XGetGeometry, ...) and Mesa's alike, counted by taking over the
// xcb functions that wait (the dynamic linker binds every library's calls
// to the program's own definitions first). A request counts once, and not
// where a later one of its connection was waited for before; it counts
// also where its answer had come before the wait began (a server on the
// same machine answers fast): a round trip all the same.
namespace ge::test {

long long xRoundTrips();

}  // namespace ge::test
