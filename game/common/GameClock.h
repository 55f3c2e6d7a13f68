#pragma once
// The game's wall clock: seconds since 1 January 1970, with fraction. The game
// reads the time of day only through here (NativeIOS::getCurrentTime), so a
// test can put a clock of its own in place.
#include <functional>

namespace GameClock {

using Source = std::function<double()>;

// The current time from the installed source.
double now();

// Installs a source; an empty one puts the system clock back. Main thread only.
void setSource(Source source);

// The system's real-time clock.
double systemNow();

}  // namespace GameClock
