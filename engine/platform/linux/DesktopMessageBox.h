#pragma once
// A message in the desktop's own message box (SDL's simple message box), for
// a program that cannot go on before it has a window or without one: a
// player who started it from a desktop launcher never sees its standard
// error.
#include <string>

namespace ge {

// Whether the desktop can show a message box: DISPLAY or WAYLAND_DISPLAY is
// set, and SDL's offscreen or dummy video driver was not asked for.
bool desktopCanShowMessageBox();

// An error box with the title and the message and one button; returns once
// the user has closed it. False without a display (see above), or when SDL
// cannot show one (its reason on standard error).
bool showDesktopErrorBox(const std::string& title, const std::string& message);

}  // namespace ge
