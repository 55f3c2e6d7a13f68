#pragma once
// The first screen of every run: an animated picture while the automatic
// login to the last used social network runs and the game server is asked
// for the player's data and the live leaderboard. Answers are counted as they
// come; once five have come and at least two seconds have passed, the intro
// video follows on the first run, the menu otherwise.
//
// Counting: a login that ends without an account counts 2, its leaderboard
// request 1 when sent, then 1 more, and the leaderboard's answer the fifth; a
// login that ends logged in counts 1, the leaderboard request 1 when sent,
// and the answers of the user update, the user data and the leaderboard one
// each. A failed request still answers. The sheet every screen shares, the
// armatures and the GL programs of the other screens load while it shows
// (GameContext::loadPendingSheets): it leaves with all of them loaded. The
// next screen's sheets come with the change of screen.
#include <string>
#include <vector>

#include "scenes/BaseScene.h"

class LoadingScene : public BaseScene {
public:
    static constexpr const char* TICK_KEY = "loading_tick";
    // The picture behind the animations.
    static constexpr const char* BACKGROUND = "load_bg.png";
    // The sheets of its animations' skins and its picture: all its first
    // frame needs (see common/ScreenPictures.h).
    static const std::vector<std::string>& pictures();
    // The armatures it shows (their files are these names with
    // ".ExportJson").
    static const std::vector<std::string>& armatures();
    // Answers and seconds the scene waits for.
    static constexpr int SIGNALS_NEEDED = 5;
    static constexpr float SECONDS_NEEDED = 2.0f;

    static LoadingScene* create();

    bool init() override;
    // Listens to the login and the server, starts the tick and the
    // automatic login.
    void onEnter() override;

    int getSignals() const { return _signals; }
    float getElapsed() const { return _elapsed; }

protected:
    LoadingScene() = default;

private:
    void onLoginEvent();
    void addSignals(int count);
    // Leaves when enough answers have come and enough time has passed.
    void check();

    int _signals = 0;
    float _elapsed = 0.0f;
    bool _done = false;
};
