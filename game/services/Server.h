#pragma once
// The game server client.
//
// Partial: only the requests that the player record makes exist so far, and
// no player is ever logged in to the game server yet, so they send nothing.
class Server {
public:
    Server() = default;
    ~Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Logs the player in to the game server with the social profile.
    void login();
    // Sends the player's profile again after an automatic login.
    void updateUser();
    // Posts the best score; sends only while the player is logged in.
    void postScore();
};
