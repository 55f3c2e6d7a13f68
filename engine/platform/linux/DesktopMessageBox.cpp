#include "platform/linux/DesktopMessageBox.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The process that shows the box. The desktop's box may be drawn by a forked
// copy of the process; when that copy's display connection breaks, the
// display library ends it with exit(), which would run this process's exit
// handlers and static destructors in the copy, where the threads and locks
// they wait for do not exist: it would never end, and the box's caller would
// wait for it forever.
std::atomic<pid_t> s_boxOwner{0};

void endForkedCopyAtOnce() {
    const pid_t owner = s_boxOwner.load();
    if (owner != 0 && getpid() != owner) _exit(1);
}

}  // namespace

bool desktopCanShowMessageBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool showDesktopErrorBox(const std::string& title, const std::string& message) {
    if (!desktopCanShowMessageBox()) return false;
    // Registered now, after every other exit handler, so it runs first.
    s_boxOwner.store(getpid());
    std::atexit(endForkedCopyAtOnce);
    // SDL shows it without its video being started.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "SDL: the message box failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace ge
