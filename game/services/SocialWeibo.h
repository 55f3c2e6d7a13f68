#pragma once
// The game's side of Weibo: passes logins, logouts and shares down to the
// platform glue (SocialWeibo_objc) and sends the results up through three
// callbacks. One instance for the whole run; main thread only.
#include <functional>
#include <string>

class SocialWeibo {
public:
    using LoggedInCallback = std::function<void(const std::string& id, const std::string& name,
                                                const std::string& gender, const std::string& profile)>;
    using Callback = std::function<void()>;

    // The bridge, created on first use with the glue's shared instance.
    static SocialWeibo* getInstance();

    void setCallbacks(LoggedInCallback loggedIn, Callback loggedOut, Callback failed);

    void autoLogin();
    void login();
    void logout();
    // Posts the picture with the game's sharing text.
    void share(const std::string& imagePath);

    // From the glue.
    void onLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                    const std::string& profile);
    void onLoggedOut();
    void onLoginFailed();

private:
    SocialWeibo() = default;

    LoggedInCallback _loggedIn;
    Callback _loggedOut;
    Callback _failed;
};
