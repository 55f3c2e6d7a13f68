#include "platform/linux/desktop/DesktopMessageBox.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/app/RealtimeCpuLimit.h"

extern char** environ;

namespace ge {

namespace {

// The argument that starts a program in its box mode, before the real-time
// CPU limit to set (ChildRealtimeCpuLimit::argument), the title and the
// message.
const char* const kBoxMode = "--desktop-error-box";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The process that shows the box. SDL may draw it from a forked copy of the
// process; when that copy's display connection breaks, the display library
// ends it with exit(), which would run this process's exit handlers and
// static destructors in the copy: it ends at once instead.
std::atomic<pid_t> s_boxOwner{0};

void endForkedCopyAtOnce() {
    const pid_t owner = s_boxOwner.load();
    if (owner != 0 && getpid() != owner) _exit(1);
}

// In the box process: the box itself.
bool showHere(const char* title, const char* message) {
    // Registered now, after every other exit handler, so it runs first.
    s_boxOwner.store(getpid());
    std::atexit(endForkedCopyAtOnce);
    // SDL shows it without its video being started.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr) != 0) {
        std::fprintf(stderr, "SDL: the message box failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

bool desktopCanShowMessageBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool showDesktopErrorBox(const std::string& title, const std::string& message) {
    if (!desktopCanShowMessageBox()) return false;
    // Everything the child gets is made before it starts. The box sets the
    // real-time CPU limit the game started with itself, as it starts.
    char program[] = "quorvel-varn-message-box";
    std::string limit = ChildRealtimeCpuLimit().argument();
    char* argv[] = {program,
                    const_cast<char*>(kBoxMode),
                    limit.data(),
                    const_cast<char*>(title.c_str()),
                    const_cast<char*>(message.c_str()),
                    nullptr};
    pid_t child = -1;
    const int error = ::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    if (error != 0) {
        std::fprintf(stderr, "the message box cannot start: %s\n", std::strerror(error));
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runDesktopErrorBoxMode(int argc, char** argv, int* status) {
    if (argc != 5 || std::strcmp(argv[1], kBoxMode) != 0) return false;
    ChildRealtimeCpuLimit::applyArgument(argv[2]);
    *status = showHere(argv[3], argv[4]) ? 0 : 1;
    return true;
}

}  // namespace ge
