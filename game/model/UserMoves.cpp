#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/Log.h"
#include "model/User.h"
#include "model/UserValues.h"

using ge::Value;
using user_values::decimal;
using user_values::field;

namespace {

constexpr int kDefaultMoveLimit = 150;
constexpr int kDefaultMoveRecover = 1;

// Whole seconds of a difference of times, truncated towards zero and kept
// within int (NaN gives 0).
int wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    const double whole = std::trunc(seconds);
    if (whole >= INT_MAX) return INT_MAX;
    if (whole <= INT_MIN) return INT_MIN;
    return static_cast<int>(whole);
}

}  // namespace

void User::repairMoveSettings() {
    if (getMoveLimit() <= 0) _userLocal["move_limit"] = decimal(kDefaultMoveLimit);
    if (getMoveRecover() <= 0) _userLocal["move_recover"] = decimal(kDefaultMoveRecover);
}

int User::getMove() const { return field(_userLocal, "move").asInt(); }
int User::getMoveLimit() const { return field(_userLocal, "move_limit").asInt(); }
int User::getMoveRecover() const { return field(_userLocal, "move_recover").asInt(); }

void User::setMove(int move) {
    _userLocal["move"] = decimal(move);
    save();
    post(EVENT_UPDATE_MOVE);
}

bool User::hasMove() const { return getMove() > 0; }

bool User::consumeMove(int n) {
    if (n < 0) {
        ge::log("User: cannot spend %d moves", n);
        return false;
    }
    const int move = getMove();
    if (move >= getMoveLimit()) {
        // Recovery starts counting when the player first drops below the limit.
        const double stored = getNewMoveTime();
        const double fromNow = now() + MOVE_RECOVER_SECONDS;
        setNewMoveTime(stored > fromNow ? stored : fromNow);
    }
    if (move < n) return false;
    setMove(move - n);
    return true;
}

double User::getNewMoveTime() const { return field(_userLocal, "new_move_time").asDouble(); }

void User::setNewMoveTime(double time) {
    _userLocal["new_move_time"] = Value(time);
    save();
}

void User::updateMove(float /*delta*/) {
    const int move = getMove();
    const int limit = getMoveLimit();
    if (move >= limit) return;

    const double current = now();
    const int elapsed = wholeSeconds(current - getNewMoveTime());
    if (elapsed >= 1) {
        // In 64 bits: the steps of a long absence times the step size must not
        // wrap around.
        const int64_t room = static_cast<int64_t>(limit) - move;
        const int64_t steps = elapsed / MOVE_RECOVER_SECONDS + 1;
        const int64_t perStep = getMoveRecover() > 0 ? getMoveRecover() : kDefaultMoveRecover;
        const int64_t gain = steps >= room ? room : std::min(room, steps * perStep);

        // Count and due time go to the file together: a crash between two
        // saves would give the same moves again at the next start.
        _userLocal["move"] = decimal(move + gain);
        _userLocal["new_move_time"] = Value(current + MOVE_RECOVER_SECONDS);
        save();
        post(EVENT_UPDATE_MOVE);
    }
    post(EVENT_UPDATE_MOVE_PROGRESS);
}

int User::getSecondsToNextMove() const {
    const int seconds = wholeSeconds(getNewMoveTime() - now());
    return seconds >= 1 && getMove() < getMoveLimit() ? seconds : 0;
}

float User::getMoveRecoverPercent() const {
    const int seconds = getSecondsToNextMove();
    if (seconds >= MOVE_RECOVER_SECONDS) return 0.0f;  // the clock was set back
    return static_cast<float>(MOVE_RECOVER_SECONDS - seconds) / MOVE_RECOVER_SECONDS * 100.0f;
}
