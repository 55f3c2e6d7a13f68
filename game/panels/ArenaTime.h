#pragma once
// The countdown to the end of the live leaderboard's round ("end_time" of the
// cached leaderboard, seconds since 1970). Once a second it shows the time
// left with the string table's "time_format" (days, hours, minutes, seconds)
// and, while the round is over, asks the game server for the new leaderboard
// and the player's data: first on the 10th tick at zero, then every 30 ticks
// while it stays at zero.
//
// The television rebuilds its countdowns on every leaderboard event, and a
// request itself posts such events; so that the new countdowns do not start
// the 10 ticks afresh, the countdowns together send at most one pair of
// requests per 30 seconds of the game clock: a countdown whose turn comes
// sooner waits until 30 seconds have passed since the last pair.
//
// ArenaTimeBanner is the television's sign with a tip above such a
// countdown.
#include <cstdint>
#include <string>

#include "common/ListenerList.h"
#include "sprites/Sprite.h"

namespace ge {
class Label;
}  // namespace ge

class ArenaTime : public ge::Node {
public:
    static constexpr const char* TIMER_KEY = "arena_update_end_time";
    static constexpr int FIRST_REQUEST_TICKS = 10;
    static constexpr int REQUEST_INTERVAL_TICKS = 30;
    // The longest time shown: 99 days, 23:59:59. Longer rounds are shown as
    // that until they come within it.
    static constexpr int MAX_REMAINING = 100 * 86400 - 1;

    // A countdown whose label uses the string table's font at
    // scaledFontSize(fontSize). Always succeeds.
    static ArenaTime* create(int fontSize);
    bool init(int fontSize);

    // Listens for new leaderboards (which move the end) and ticks every
    // second while on stage.
    void onEnter() override;
    void onExit() override;

    // Reads the clock, shows the time left and counts the ticks at zero.
    void tick(float dt = 0);
    void updateDisplay();

    int getEndTime() const { return _endTime; }
    int getRemaining() const { return _remaining; }
    int getZeroTicks() const { return _zeroTicks; }
    ge::Label* getLabel() const { return _label; }

    // Seconds from now until the end: 0 when it has passed, at most
    // MAX_REMAINING.
    static int remainingSeconds(int64_t endTime, double now);
    // The format filled with days, hours, minutes and seconds of the time.
    static std::string countdownText(const std::string& format, int seconds);
    // Forgets when the last requests went out (a new game context).
    static void resetRequestPacing();

protected:
    ArenaTime() = default;

private:
    // The tick reached the request point: asks the server unless the last
    // requests are younger than 30 s, then sets the counter for the next turn.
    void requestOrWait(double now);

    int _endTime = 0;
    int _remaining = 0;
    int _zeroTicks = 0;
    ge::Label* _label = nullptr;  // null when the font is missing
    ListenerList _listeners;
};

class ArenaTimeBanner : public ge::Sprite {
public:
    // Null when the sign's sprite frame is missing.
    static ArenaTimeBanner* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The tip appears while a round runs ("has_athletics"); it is never
    // taken away.
    void updateTip();

    ge::Label* getTip() const { return _tip; }
    ArenaTime* getTime() const { return _time; }

protected:
    ArenaTimeBanner() = default;

private:
    ge::Label* _tip = nullptr;
    ArenaTime* _time = nullptr;
    ListenerList _listeners;
};
