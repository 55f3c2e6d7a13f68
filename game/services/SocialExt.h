#pragma once
// The social login state the game uses: a manual login through a network is
// complete only once the game server has accepted it ("event_server_login_user"
// with the server's login state SUCCEEDED); a refusal logs the player out of
// the game again and resets the player record. Main thread only.
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/RefPtr.h"
#include "services/Social.h"

class SocialExt : public Social {
public:
    // Listens to "event_server_login_user".
    SocialExt();
    // Stops listening.
    ~SocialExt() override;

    void onFacebookLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                            const std::string& profile) override;
    void onWeiboLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                         const std::string& profile) override;

    // Runs for every "event_server_login_user".
    void onServerLoginUser();

private:
    void onNetworkLoggedIn(const ge::ValueMap& user);

    // Held, so that the listener can be removed whatever became of the director.
    ge::RefPtr<ge::EventDispatcher> _dispatcher;
    ge::RefPtr<ge::EventListenerCustom> _serverLoginListener;
};
