/*
 * Merges the scores of finished games until the server confirms them. Recording a game raises a
 * counter, updates the best score and fruit and starts the post; each confirmation lowers the
 * counter, and at 0 the best score is cleared.
 */
#include <algorithm>

#include "model/User.h"
#include "model/UserServices.h"
#include "model/UserValues.h"

using ge::Value;
using user_values::decimal;
using user_values::field;

namespace {
// Finished games whose result the server has not confirmed are counted up to this.
constexpr int kMaxUnconfirmedGames = 2;
}  // namespace

int User::getSynchronizeTimes() const { return std::max(0, field(_game, "synchronize_times").asInt()); }

void User::setSynchronizeTimes(int times) { _game["synchronize_times"] = Value(std::max(0, times)); }

// A score equal to the record is not a new one. The change stays in memory until something calls
// save().
bool User::updateHighScore() {
    if (field(_game, "high_score").asInt() >= _lastScore) return false;
    _game["high_score"] = decimal(_lastScore);
    return true;
}

void User::recordGameResult(int score, int bestFruit) {
    const int times = getSynchronizeTimes();
    const int bestScore = getBestScore();
    setSynchronizeTimes(std::min(times + 1, kMaxUnconfirmedGames));
    // With every earlier result confirmed, this game's score stands alone.
    _game["best_score"] = decimal(times == 0 ? score : std::max(bestScore, score));
    _game["best_fruit"] = decimal(std::max(getBestFruit(), bestFruit));

    if (_services) _services->postScore();
    save();
}

bool User::isSynchronized() const { return getSynchronizeTimes() == 0; }

void User::onScorePosted() {
    decreaseSynchronizeTimes();
    if (getSynchronizeTimes() != 0) return;
    _game["best_score"] = decimal(0);
    save();
}

// A failure never brings the counter to 0, so the best score stays for merging with the next game:
// 2 becomes 1, and 1 stays 1.
void User::onScorePostFailed() {
    const int times = getSynchronizeTimes();
    if (times > 1) setSynchronizeTimes(times - 1);
}

void User::decreaseSynchronizeTimes() { setSynchronizeTimes(getSynchronizeTimes() - 1); }

int User::getBestScore() const { return field(_game, "best_score").asInt(); }

int User::getBestFruit() const { return field(_game, "best_fruit").asInt(); }
