#pragma once
// A message in the desktop's own message box (SDL's simple message box), for
// a program that cannot go on before it has a window or without one: a
// player who started it from a desktop launcher never sees its standard
// error.
//
// The box is shown by a fresh process: the program itself, started again
// (posix_spawn of /proc/self/exe) in its box mode. The desktop's box may be
// drawn by a forked copy of the process that shows it (Xlib, locale and font
// code run there), which is safe only in a process without other threads;
// the program that fails may have several running (the sound, the decoders,
// libpulse's), and nothing but exec runs in a child of it.
#include <string>

namespace ge {

// Whether the desktop can show a message box: DISPLAY or WAYLAND_DISPLAY is
// set, and SDL's offscreen or dummy video driver was not asked for.
bool desktopCanShowMessageBox();

// An error box with the title and the message and one button; returns once
// the user has closed it. False without a display (see above), or when it
// could not be shown (the reason on standard error).
bool showDesktopErrorBox(const std::string& title, const std::string& message);

// The first call of a program's main that shows boxes: true when the process
// was started to show one, which it has then shown; `status` is the exit
// status to end with.
bool runDesktopErrorBoxMode(int argc, char** argv, int* status);

}  // namespace ge
