#pragma once
// The game's side of Facebook: passes logins, logouts and shares down to the
// platform glue (SocialFacebook_objc) and sends the results up through three
// callbacks. Facebook reports no failures: every unsuccessful outcome comes
// as logged out. One instance for the whole run; main thread only.
#include <functional>
#include <string>

class SocialFacebook {
public:
    // id, name, gender and profile picture address; all empty when the
    // network gave no profile.
    using LoggedInCallback = std::function<void(const std::string& id, const std::string& name,
                                                const std::string& gender, const std::string& profile)>;
    using Callback = std::function<void()>;

    // The bridge, created on first use with the glue's shared instance.
    static SocialFacebook* getInstance();

    void setCallbacks(LoggedInCallback loggedIn, Callback loggedOut, Callback failed);

    void autoLogin();
    // Both toggle the network's session: an open one is closed, a closed
    // one is opened.
    void login();
    void logout();
    // Keeps the picture's path and asks the network to share it.
    void share(const std::string& imagePath);
    std::string getSharePath() const { return _sharePath; }

    // From the glue.
    void onLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                    const std::string& profile);
    void onLoggedOut();

private:
    SocialFacebook() = default;

    LoggedInCallback _loggedIn;
    Callback _loggedOut;
    Callback _failed;
    std::string _sharePath;
};
