/*
 * Forwards sign-in and scores to the service in one static pointer, which setService replaces or
 * clears.
 */
#include "desktop/GameCenterPort_objc.h"

#include "base/Log.h"

namespace {
GameCenterService* s_service = nullptr;
}  // namespace

void GameCenterPort_objc::setService(GameCenterService* service) { s_service = service; }

void GameCenterPort_objc::initGameCenter() {
    if (!s_service) {
        ge::log("GameCenter: no game centre on this platform; scores are not reported");
        return;
    }
    s_service->authenticate([](const std::string& error) {
        if (!error.empty()) ge::log("GameCenter: %s", error.c_str());
    });
}

void GameCenterPort_objc::postScoreToGameCenter(const char* leaderboard, int score) {
    // The service is tested before it is asked, and a null leaderboard stops here because
    // reportScore takes a std::string.
    if (!s_service || !s_service->isAuthenticated() || !leaderboard) return;
    s_service->reportScore(leaderboard, score);
}
