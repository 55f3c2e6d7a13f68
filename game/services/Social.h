#pragma once
// The player's login state with the social networks.
//
// Partial: only what the player record asks exists so far; no login ever
// happens yet.
class Social {
public:
    Social() = default;
    virtual ~Social() = default;
    Social(const Social&) = delete;
    Social& operator=(const Social&) = delete;

    // Non-zero when the current login was made automatically at start-up.
    int isAutoLogin() const { return _autoLogin; }

private:
    int _autoLogin = 0;
};
