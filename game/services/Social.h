#pragma once
// The player's login through one of the two social networks, Facebook ("fb")
// and Weibo ("wb"): a state machine that starts logins and logouts on the
// network bridges, takes their results, hands the profile to the player
// record (which passes it on to the game server), remembers the network of
// the last login in the platform file ("_vArNPlaTfOrM.dat" in the writable
// directory) and posts "event_user_logged_in_or_out" on every change the
// screens must see. Main thread only.
#include <memory>
#include <string>

#include "base/Value.h"

struct SocialState {
    enum : int {
        NONE = 0,
        LOGGING_IN_FACEBOOK = 1,
        LOGGING_IN_WEIBO = 2,
        LOGGING_OUT = 3,
        LOGGED_IN = 4,
    };
};

class Social {
public:
    static constexpr const char* EVENT_LOGGED_IN_OR_OUT = "event_user_logged_in_or_out";
    static constexpr const char* FACEBOOK = "fb";
    static constexpr const char* WEIBO = "wb";

    // Reads the platform file and gives both bridges their callbacks.
    Social();
    // Results that the bridges deliver later are dropped.
    virtual ~Social();
    Social(const Social&) = delete;
    Social& operator=(const Social&) = delete;

    // The bridges' results.
    virtual void onFacebookLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                    const std::string& profile);
    virtual void onWeiboLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                 const std::string& profile);
    virtual void onLoggedOut();
    virtual void onLoginFailed();

    void loadPlatform();
    void savePlatform();

    // The automatic login at start-up with the network of the last login;
    // only while no account is logged in.
    void autoLogin();
    // Manual logins, only while no account is logged in; logout only while
    // one is.
    void loginFacebook();
    void loginWeibo();
    void logout();

    bool isLoggedIn() const { return _state == SocialState::LOGGED_IN; }
    int getState() const { return _state; }
    std::string getPlatform() const { return _platform; }
    std::string getPendingPlatform() const { return _pendingPlatform; }
    // 1 while the login under way or completed is the automatic one.
    int isAutoLogin() const { return _autoLogin; }

    // Shares a picture file through the network of the current login.
    void share(const std::string& imagePath);

    void postLoggedInOrOutEvent();

protected:
    // The profile of a network login result; empty when the id is.
    static ge::ValueMap loginMap(const std::string& id, const std::string& name, const std::string& gender,
                                 const std::string& profile);
    // The player record's reset, when there is a player record.
    static void resetUser();
    static void setPlatformUser(const ge::ValueMap& user);

    int _state = SocialState::NONE;
    int _previousState = SocialState::NONE;
    std::string _platform;
    std::string _pendingPlatform;
    int _autoLogin = 0;

private:
    // A manual login with the network of the platform.
    void startLogin(int state, const char* platform);
    // Completes a login at once (the base class does not wait for the server).
    void completeLogin(const char* platform, const ge::ValueMap& user);
    static std::string platformPath();

    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
