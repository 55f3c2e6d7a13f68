/*
 * Works out from the environment where a starting server puts its sockets and watches those
 * folders with inotify. The constructor fills the places and adds the watches; the owner waits on
 * the descriptor and then calls socketAppeared, which drains the events and matches them to the
 * places. A place whose folder is missing starts with a watch on the parent, and moves to the
 * folder once that is made.
 */
#include "platform/linux/sound/server/ServerSocketWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace ge {

namespace {

// A socket bound in the folder gives IN_CREATE, one renamed into it IN_MOVED_TO.
constexpr uint32_t kAppearing = IN_CREATE | IN_MOVED_TO;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The local socket among the servers PULSE_SERVER lists ("unix:/path",
// "/path", either after a "{machine}" prefix); empty for none.
std::string namedSocket(const std::string& servers) {
    std::istringstream list(servers);
    for (std::string server; list >> server;) {
        // The prefix goes first, then "unix:": "{abc}unix:/run/p/native" gives "/run/p/native",
        // while "tcp:host" is passed over. A prefix that is never closed empties the entry.
        if (!server.empty() && server[0] == '{') {
            const size_t end = server.find('}');
            server = end == std::string::npos ? "" : server.substr(end + 1);
        }
        if (server.rfind("unix:", 0) == 0) server = server.substr(5);
        if (!server.empty() && server[0] == '/') return server;
    }
    return "";
}

}  // namespace

ServerSocketWatch::ServerSocketWatch() {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    const std::string servers = environment("PULSE_SERVER");
    std::string socket;
    if (!servers.empty()) {
        socket = namedSocket(servers);
    } else if (!environment("PULSE_RUNTIME_PATH").empty()) {
        socket = environment("PULSE_RUNTIME_PATH") + "/native";
    } else if (!runtime.empty()) {
        socket = runtime + "/pulse/native";
    }
    const size_t slash = socket.rfind('/');
    // "/run/user/1000/pulse/native" splits into the folder "/run/user/1000/pulse" and the name
    // "native".
    if (slash != std::string::npos && slash > 0) _places.push_back({socket.substr(0, slash), socket.substr(slash + 1)});
    // A server named by PULSE_SERVER is the only one libpulse reaches.
    if (servers.empty() && !runtime.empty()) _places.push_back({runtime, "pipewire-0"});
    if (_places.empty()) return;
    _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0) return;
    for (Place& place : _places) watch(place);
}

ServerSocketWatch::~ServerSocketWatch() {
    if (_fd >= 0) ::close(_fd);
}

void ServerSocketWatch::watch(Place& place) {
    place.folderWatched = exists(place.folder);
    const size_t slash = place.folder.rfind('/');
    std::string watched = place.folder;
    // At least one character is kept, so that the parent of "/run" is "/" and not an empty path.
    if (!place.folderWatched) watched = slash == std::string::npos ? "" : place.folder.substr(0, std::max<size_t>(slash, 1));
    // Two places that watch the same directory get the same descriptor from inotify, which is why
    // socketAppeared tries each event on every place.
    place.watch = watched.empty() ? -1 : ::inotify_add_watch(_fd, watched.c_str(), kAppearing | IN_ONLYDIR);
}

bool ServerSocketWatch::socketAppeared() {
    if (_fd < 0) return false;
    bool appeared = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(_fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the name's padded size follows the fixed header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string name = event->len ? event->name : "";
            for (Place& place : _places) {
                if (place.watch != event->wd) continue;
                if (place.folderWatched) {
                    appeared = appeared || name == place.name;
                    continue;
                }
                // The folder came: it is watched from now on, and the socket
                // may be in it already.
                if (name != place.folder.substr(place.folder.rfind('/') + 1)) continue;
                // The watch is added before the look for the socket; the other way round, a socket
                // made between the two would be missed.
                watch(place);
                appeared = appeared || (place.folderWatched && exists(place.folder + "/" + place.name));
            }
        }
    }
    return appeared;
}

}  // namespace ge
