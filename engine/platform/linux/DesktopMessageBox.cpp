#include "platform/linux/DesktopMessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool desktopCanShowMessageBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool showDesktopErrorBox(const std::string& title, const std::string& message) {
    if (!desktopCanShowMessageBox()) return false;
    // SDL shows it without its video being started.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "SDL: the message box failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace ge
