#pragma once
// Every fake of the game's online services at once, on 127.0.0.1, for tests
// and headless runs of the game's screens: a game server (FakeGameServer), the
// two social networks with their sign-in pages (FakeSocialNetworks), a
// browser that plays the player there (FakeBrowser) and a picture host
// (FakePictureHost). While the object lives the game's online settings point
// at them; no request leaves the machine.
//
// Use (the director's frames must run for the answers to arrive):
//     game_test::OnlineFakes fakes;                 // before the game context
//     GameContext context;
//     context.getSocial()->loginFacebook();         // the browser answers
//     ... run frames until context.getSocial()->isLoggedIn() ...
//     fakes.gameServer.serve(ServerRequestType::USER_DATA, {...});
//
// See each fake's header for what it answers and how to script it.
#include "FakeGameServer.h"
#include "FakePictureHost.h"
#include "FakeSocialNetworks.h"
#include "services/OnlineSettings.h"

namespace game_test {

struct OnlineFakes {
    OnlineFakes() {
        OnlineSettings settings = OnlineSettings::get();
        settings.serverUrl = gameServer.url();
        networks.applyTo(settings);
        settings.signInTimeoutSeconds = 20;
        OnlineSettings::set(settings);
    }
    ~OnlineFakes() { OnlineSettings::reload(); }

    FakeGameServer gameServer;
    FakeSocialNetworks networks;
    FakeBrowser browser;
    FakePictureHost pictures;
};

}  // namespace game_test
