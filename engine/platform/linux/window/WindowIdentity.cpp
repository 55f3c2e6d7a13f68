/*
 * Keeps one process-wide application id and icon file and applies them to SDL windows.
 * setWindowIdentity has to run first, since the other entry points read what it stored. On Wayland
 * the id travels through an environment variable that a scoped object sets around the start of
 * SDL's video; on X11 it is written to each window as its class hint. The icon is decoded, turned
 * back to straight alpha and handed to SDL.
 */
#include "platform/linux/window/WindowIdentity.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"

// Last: Xlib's macros would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ge {

namespace {

const char* const kWaylandAppIdVariable = "SDL_VIDEO_WAYLAND_WMCLASS";

WindowIdentity& identity() {
    // Allocated once and never deleted, so it stays valid even for code that runs during static
    // destruction.
    static WindowIdentity* given = new WindowIdentity();
    return *given;
}

// The window's class on X11: both parts of WM_CLASS, read by the window
// manager as the window is mapped.
void setX11Class(SDL_Window* window, const std::string& appId) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails when it is not filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // XClassHint takes non-const char pointers, hence a writable, terminated copy that outlives
    // the call below.
    std::vector<char> name(appId.begin(), appId.end());
    name.push_back('\0');
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
}

// Straight-alpha RGBA pixels of the picture at `path`, as a window's icon
// takes them; empty (with a line) when it cannot be read.
std::vector<uint8_t> iconPixels(const std::string& path, int& width, int& height) {
    Image* image = new Image();
    std::vector<uint8_t> pixels;
    if (!image->initWithImageFileThreadSafe(path) ||
        image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888) {
        log("window: the icon %s is not a readable RGBA picture; the window shows the desktop's own", path.c_str());
    } else {
        width = image->getWidth();
        height = image->getHeight();
        const uint8_t* data = image->getData();
        pixels.assign(data, data + static_cast<size_t>(width) * height * 4);
        // The engine's pictures come premultiplied.
        for (size_t i = 0; image->hasPremultipliedAlpha() && i < pixels.size(); i += 4) {
            const int alpha = pixels[i + 3];
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (alpha == 0) continue;
            // Adding half of alpha rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128.
            for (size_t c = i; c < i + 3; ++c) pixels[c] = static_cast<uint8_t>((pixels[c] * 255 + alpha / 2) / alpha);
        }
    }
    image->release();
    return pixels;
}

void setIcon(SDL_Window* window, const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files ? files->fullPathForFilename(file) : std::string();
    if (path.empty() || !files->isFileExist(path)) {
        log("window: the icon %s is missing; the window shows the desktop's own", file.c_str());
        return;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = iconPixels(path, width, height);
    if (pixels.empty()) return;
    // The surface borrows the pixels instead of copying them, so the vector must live until the
    // surface is freed.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

void setWindowIdentity(const WindowIdentity& given) { identity() = given; }

WaylandAppIdForVideoStart::WaylandAppIdForVideoStart(const std::string& driver) {
    if (driver != "wayland" || identity().appId.empty()) return;
    if (const char* value = std::getenv(kWaylandAppIdVariable)) {
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        _hadValue = true;
        _value = value;
    }
    // Stays false when setenv fails, and the destructor then leaves the environment alone.
    _set = ::setenv(kWaylandAppIdVariable, identity().appId.c_str(), 1) == 0;
}

// Puts back the earlier value, or removes the variable when there was none; an earlier empty value
// counts as one.
WaylandAppIdForVideoStart::~WaylandAppIdForVideoStart() {
    if (!_set) return;
    if (_hadValue)
        ::setenv(kWaylandAppIdVariable, _value.c_str(), 1);
    else
        ::unsetenv(kWaylandAppIdVariable);
}

void giveWindowIdentity(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0) return;
    if (!identity().appId.empty()) setX11Class(window, identity().appId);
    if (!identity().iconFile.empty()) setIcon(window, identity().iconFile);
}

}  // namespace ge
