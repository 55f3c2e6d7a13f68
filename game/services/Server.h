#pragma once
// The client of the game's own server: logs the player's social account in,
// sends profile updates and best scores, fetches the player's server data and
// the live leaderboard of the current arena round, keeps the last two in the
// cache file ("_vArNsERvErcACHe.dat" in the writable directory) and tells the
// game what happened through custom events and three request states.
//
// Each request is an HTTP POST to the game server's address (a setting) with
// the form body "data=<JSON of {"type", "pf", "id", "data"}>"; the reply is
// {"type", "err", "data"} (see ServerReply). Main thread only.
#include <memory>
#include <string>

#include "base/Value.h"

class ServerDataPort;

namespace ge::network {
class HttpClient;
class HttpResponse;
}  // namespace ge::network

// The number in a request's "type" and in its tag.
struct ServerRequestType {
    enum : int {
        LOGIN = 0,
        UPDATE_USER = 1,
        POST_SCORE = 1000,
        USER_DATA = 2000,
        REALTIME_LEADERBOARD = 3000,
    };
};

// The state of the login, score-post and leaderboard requests. SUCCEEDED and
// FAILED hold only while the result event is dispatched.
struct RequestState {
    enum : int {
        IDLE = 0,
        SENDING = 1,
        SUCCEEDED = 2,
        FAILED = 3,
    };
};

class Server {
public:
    static constexpr const char* EVENT_LOGIN_USER = "event_server_login_user";
    static constexpr const char* EVENT_POST_SCORE = "event_server_post_score";
    static constexpr const char* EVENT_USER_UPDATED = "event_server_user_updated";
    static constexpr const char* EVENT_USER_DATA = "event_server_user_data";
    static constexpr const char* EVENT_REALTIME_LEADERBOARD_LOADED = "event_server_realtime_leaderboard_loaded";

    // Reads the cache file.
    Server();
    // Replies that arrive later are dropped.
    virtual ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Each reads what it sends from the player record and the social login
    // state, and returns without sending or posting anything when its guard
    // fails: login while no login is in flight; user update and user data
    // while logged in; score post while logged in and none in flight; the
    // leaderboard while none is in flight.
    void login();
    void updateUser();
    void postScore();
    void requestUserData();
    void requestRealtimeLeaderboard();

    int getLoginState() const { return _loginState; }
    int getPostScoreState() const { return _postScoreState; }
    int getRealtimeLeaderboardState() const { return _leaderboardState; }

    // The cached server data of the player.
    ge::ValueMap getUserData() const;
    void setUserData(const ge::ValueMap& data);

    // The cached live leaderboard and its members; a missing member reads as
    // false, 0 or empty, and an index outside the list gives an empty map.
    bool hasRealtimeLeaderboard() const;
    // Stores a leaderboard reply: its "count_down" becomes "end_time" (now
    // plus the count-down, in whole seconds). An empty map clears it.
    void setRealtimeLeaderboard(const ge::ValueMap& data);
    bool hasAthletics() const;
    int getEndTime() const;
    ge::ValueMap getMe() const;
    int getRewardListCount() const;
    ge::ValueMap getReward(int index) const;

    void loadCache();
    void saveCache();

    // The response callback of every request.
    void onResponse(ge::network::HttpClient* client, ge::network::HttpResponse* response);

protected:
    virtual void onRequestFailed(const std::string& tag);
    virtual void onRequestSucceeded(int type, const ge::ValueMap& data);

private:
    // Builds the request object and sends it with its type as tag.
    void send(int type, bool withPlayer, const ge::Value& data);
    const ge::ValueMap& leaderboard() const;
    const ge::Value& leaderboardMember(const char* name) const;
    // The current time in whole seconds.
    static int64_t nowSeconds();
    static void post(const char* event);

    ServerDataPort* _dataPort = nullptr;
    ge::ValueMap _cache;
    int _loginState = RequestState::IDLE;
    int _postScoreState = RequestState::IDLE;
    int _leaderboardState = RequestState::IDLE;
    // Replies check it before they reach this object.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
