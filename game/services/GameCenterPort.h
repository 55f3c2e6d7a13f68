#pragma once
// Scores for the platform's game-centre leaderboards. A score is reported
// only while the local player is signed in; otherwise it is dropped.
class GameCenterPort {
public:
    static void postScoreToGameCenter(const char* leaderboard, int score);
};
