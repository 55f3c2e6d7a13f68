#pragma once
// The platform side of GameCenterPort. The game centre is reached through a
// GameCenterService; this platform has none, so until one is installed no
// player is signed in and every score is dropped.
#include <cstdint>
#include <functional>
#include <string>

// The platform's game centre as the port uses it.
class GameCenterService {
public:
    virtual ~GameCenterService() = default;

    // Starts signing the local player in; the handler is called with an
    // error text ("" when there is none) whenever the sign-in state changes.
    virtual void authenticate(std::function<void(const std::string& error)> handler) = 0;
    virtual bool isAuthenticated() const = 0;
    // Reports a score to a leaderboard; the outcome is not awaited.
    virtual void reportScore(const std::string& leaderboard, int64_t value) = 0;
};

class GameCenterPort_objc {
public:
    // Signs the local player in; errors are only logged. Called once at launch.
    static void initGameCenter();
    // Reports the score when a player is signed in; otherwise drops it.
    static void postScoreToGameCenter(const char* leaderboard, int score);

    // The game centre to use; null: none (the default here). Not owned.
    static void setService(GameCenterService* service);
};
