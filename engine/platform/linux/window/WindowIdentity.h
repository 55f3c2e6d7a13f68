#pragma once
// Who the application's windows are to the desktop, so that it matches a
// window to the application's launcher: the name of the desktop entry
// (without ".desktop"), which an X11 window carries as its class (both
// parts of WM_CLASS) and a Wayland window as its application id; and the
// picture a window shows as its icon (X11's _NET_WM_ICON; a Wayland desktop
// shows the launcher's). Given once at the start, before SDL's video
// starts; a program that gives none keeps SDL's own (the executable's name,
// no icon).
#include <string>

struct SDL_Window;

namespace ge {

struct WindowIdentity {
    std::string appId;
    std::string iconFile;  // a PNG file, found through the file service's paths
};

void setWindowIdentity(const WindowIdentity& identity);

// For SDLGLWindow. SDL 2.26 takes a Wayland window's application id from the
// variable SDL_VIDEO_WAYLAND_WMCLASS as its Wayland video starts, and from no
// hint. This holds the id there while the object lives, around that start,
// then puts back what the environment held, so that no program started
// later finds it. The environment is not safe to change while another
// thread reads it: the game's one start of the video is made in `main`,
// before any thread runs.
class WaylandAppIdForVideoStart {
public:
    explicit WaylandAppIdForVideoStart(const std::string& driver);
    ~WaylandAppIdForVideoStart();
    WaylandAppIdForVideoStart(const WaylandAppIdForVideoStart&) = delete;
    WaylandAppIdForVideoStart& operator=(const WaylandAppIdForVideoStart&) = delete;

private:
    bool _set = false;
    bool _hadValue = false;
    std::string _value;
};

// Gives a window just made, not shown yet, the identity: its class on X11,
// and its icon on a desktop's display. Says in one line when the icon
// cannot be read.
void giveWindowIdentity(SDL_Window* window);

}  // namespace ge
