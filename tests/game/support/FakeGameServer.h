#pragma once
// A fake game server on 127.0.0.1 for tests and headless runs: it speaks the
// game's server protocol (an HTTP POST whose form body is "data=" and the JSON
// request {"type", "pf", "id", "data"}; the reply {"type", "err", "data"}) and
// records every request it decodes.
//
// Use:
//     game_test::FakeGameServer server;          // serves every request type
//     OnlineSettings settings = OnlineSettings::get();
//     settings.serverUrl = server.url();          // "http://127.0.0.1:<port>"
//     OnlineSettings::set(settings);
//     server.serve(ServerRequestType::USER_DATA, {{"star", Value(9)}});
//     server.refuse(ServerRequestType::LOGIN);    // {"type": 0, "err": "refused", ...}
//     server.answer(ServerRequestType::POST_SCORE, ge::test::ScriptedReply(500, "oops"));
//     ... run frames until the game has its answer ...
//     server.received()                           // what the game sent, decoded
//
// Out of the box it serves a login and user data with defaultUserData(), a
// user update and a score post with null data, and the live leaderboard with
// defaultLeaderboard() (a running round with "count_down" 100). It serves a
// bounded number of requests for a bounded time (see TestHttpServer).
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Value.h"
#include "support/TestHttpServer.h"

namespace game_test {

class FakeGameServer {
public:
    // One request as the server decoded it.
    struct Received {
        int type = -1;
        bool hasPlatform = false;  // "pf" and "id" were sent
        std::string platform;
        std::string id;
        ge::Value data;         // null or an object
        std::string body;       // the form body as received
        std::string json;       // the decoded "data=" value
        bool wellFormed = false;  // a form body whose "data" is a JSON object with "type"
    };

    FakeGameServer();

    // The server's address for the game's settings: scheme, host and port.
    std::string url() const;

    // {"type": type, "err": null, "data": data} for that type from now on.
    void serve(int type, const ge::ValueMap& data);
    // The same with "data": null.
    void serveNull(int type);
    // {"type": type, "err": error, "data": null}.
    void refuse(int type, const std::string& error = "refused");
    // Any reply, as it is (status, body, delay, silence...).
    void answer(int type, const ge::test::ScriptedReply& reply);

    std::vector<Received> received() const;
    // The types received, in order.
    std::vector<int> receivedTypes() const;
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void stop() { _http.stop(); }

    static ge::ValueMap defaultUserData();
    static ge::ValueMap defaultLeaderboard();
    // The JSON text of a reply.
    static std::string replyText(int type, const ge::Value& err, const ge::Value& data);

private:
    ge::test::ScriptedReply reply(const ge::test::ReceivedRequest& request);

    ge::test::TestHttpServer _http{400, std::chrono::seconds(120)};
    mutable std::mutex _mutex;
    std::map<int, ge::test::ScriptedReply> _replies;
    std::vector<Received> _received;
};

}  // namespace game_test
