/*
 * Hands the score straight to the platform glue, keeping no state.
 */
#include "services/GameCenterPort.h"

#include "desktop/GameCenterPort_objc.h"

void GameCenterPort::postScoreToGameCenter(const char* leaderboard, int score) {
    GameCenterPort_objc::postScoreToGameCenter(leaderboard, score);
}
