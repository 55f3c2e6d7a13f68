#pragma once
// What the player record asks of the services above it: the time of day,
// whether the social log-in was an automatic one, and the game server's
// log-in, update of the player and post of a score. The game context
// provides it.
class UserServices {
public:
    virtual ~UserServices() = default;

    // Seconds since 1 January 1970, with fraction.
    virtual double getCurrentTime() = 0;
    virtual bool isAutoLogin() = 0;
    virtual void login() = 0;
    virtual void updateUser() = 0;
    virtual void postScore() = 0;
};
