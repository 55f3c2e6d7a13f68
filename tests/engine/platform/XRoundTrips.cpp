#include "XRoundTrips.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

std::atomic<long long> g_xRoundTrips{0};

// xcb's own definition of a function taken over here.
template <typename Function>
Function xcbDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The last request of each connection whose answer was waited for: the
// X server answers in order, so a wait for an earlier one waits for
// nothing (Xlib's XSync waits again for the last request that had a reply
// before it sends its own).
std::mutex g_answeredLock;
std::map<xcb_connection_t*, uint32_t> g_lastAnswered;

// Counts a wait for `request` of the connection, unless answered already.
void waitFor(xcb_connection_t* c, uint64_t request) {
    const uint32_t sequence = static_cast<uint32_t>(request);
    std::lock_guard<std::mutex> lock(g_answeredLock);
    const auto last = g_lastAnswered.find(c);
    if (last != g_lastAnswered.end() && static_cast<int32_t>(sequence - last->second) <= 0) return;
    g_lastAnswered[c] = sequence;
    ++g_xRoundTrips;
}

}  // namespace

namespace ge::test {

long long xRoundTrips() { return g_xRoundTrips.load(); }

}  // namespace ge::test

extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    static const auto wait =
        xcbDefinition<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>("xcb_wait_for_reply");
    waitFor(c, request);
    return wait(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
    static const auto wait =
        xcbDefinition<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>("xcb_wait_for_reply64");
    waitFor(c, request);
    return wait(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    static const auto check =
        xcbDefinition<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>("xcb_request_check");
    waitFor(c, cookie.sequence);
    return check(c, cookie);
}

void xcb_disconnect(xcb_connection_t* c) {
    static const auto disconnect = xcbDefinition<void (*)(xcb_connection_t*)>("xcb_disconnect");
    {
        // Another connection may come at its address.
        std::lock_guard<std::mutex> lock(g_answeredLock);
        g_lastAnswered.erase(c);
    }
    disconnect(c);
}

}  // extern "C"
