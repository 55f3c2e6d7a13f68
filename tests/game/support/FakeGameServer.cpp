/*
 * Plays the game's server from a script: a table maps each request type to one ready reply, and a
 * single HTTP route decodes a request, records it and looks its type up in that table. The
 * scripting methods all end in answer(), which writes the table, so a test can change a reply
 * while the game runs. The table and the record are used by both the test and the route, and one
 * mutex guards the two.
 */
#include "FakeGameServer.h"

#include <cstdlib>

#include "common/JsonConverter.h"
#include "services/Server.h"
#include "services/WebForm.h"

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

namespace game_test {

namespace {

// The converter's C string has to be released with std::free, so it is copied first. A null result
// becomes an empty string, and std::free accepts the null.
std::string printed(const ValueMap& map) {
    char* text = JsonConverter::getInstance()->valueMapToJson(map);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// The picture address (Base64) points at a closed port of this machine, so
// that a screen that shows the player asks no name server.
ValueMap player(const char* name, int score) {
    return {{"name", Value(name)},
            {"gender", Value("female")},
            {"profile", Value("aHR0cDovLzEyNy4wLjAuMToxL3BpY3R1cmUucG5n")},
            {"score", Value(score)}};
}

}  // namespace

FakeGameServer::FakeGameServer() {
    serve(ServerRequestType::LOGIN, defaultUserData());
    serveNull(ServerRequestType::UPDATE_USER);
    serveNull(ServerRequestType::POST_SCORE);
    serve(ServerRequestType::USER_DATA, defaultUserData());
    serve(ServerRequestType::REALTIME_LEADERBOARD, defaultLeaderboard());
    // Added last, so that the handler finds the default replies in place from its first request.
    // It keeps a pointer to this object.
    _http.route("/", [this](const ge::test::ReceivedRequest& request) { return reply(request); });
}

std::string FakeGameServer::url() const { return "http://127.0.0.1:" + std::to_string(_http.port()); }

ValueMap FakeGameServer::defaultUserData() {
    return {{"star", Value(12)}, {"rarity", Value(2)}, {"rarity_progress", Value(0.5)},
            {"week_champion", Value(1)}, {"score", Value(4096)}};
}

ValueMap FakeGameServer::defaultLeaderboard() {
    // A range of one rank (1 to 1), so the leader and the last player are the same.
    const ValueMap first{{"range", Value(ValueMap{{"start", Value(1)}, {"stop", Value(1)}})},
                         {"reward", Value(ValueMap{{"star", Value(5)}})},
                         {"lucky", Value(false)},
                         {"leader", Value(player("Ada", 90000))},
                         {"last", Value(player("Ada", 90000))}};
    // Ranks 2 to 10. The player's own rank 7 below falls in this range, which is why both give a
    // reward of 2 stars. The null "last" covers a range without a last player.
    const ValueMap rest{{"range", Value(ValueMap{{"start", Value(2)}, {"stop", Value(10)}})},
                        {"reward", Value(ValueMap{{"star", Value(2)}})},
                        {"lucky", Value(true)},
                        {"leader", Value(player("Bo", 5000))},
                        {"last", Value()}};
    return {{"has_athletics", Value(true)},
            {"count_down", Value(100)},
            {"me", Value(ValueMap{{"rank", Value(7)},
                                  {"score", Value(1234)},
                                  {"reward", Value(ValueMap{{"star", Value(2)}})}})},
            {"reward_list", Value(ValueVector{Value(first), Value(rest)})}};
}

std::string FakeGameServer::replyText(int type, const Value& err, const Value& data) {
    return printed({{"type", Value(type)}, {"err", err}, {"data", data}});
}

void FakeGameServer::serve(int type, const ValueMap& data) {
    answer(type, ge::test::ScriptedReply(200, replyText(type, Value(), Value(data))));
}

void FakeGameServer::serveNull(int type) {
    answer(type, ge::test::ScriptedReply(200, replyText(type, Value(), Value())));
}

void FakeGameServer::refuse(int type, const std::string& error) {
    // A refusal still travels with status 200: the game learns of it from "err" and not from the
    // HTTP status.
    answer(type, ge::test::ScriptedReply(200, replyText(type, Value(error), Value())));
}

// Holds one reply for a type: a second call replaces the first, and the reply is used for each
// later request of that type until then.
void FakeGameServer::answer(int type, const ge::test::ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _replies[type] = reply;
}

// Decodes into local objects without the lock, then records and answers under it. A request that
// fails a check is recorded too, with type -1, wellFormed false and its raw body, so a test can
// see what went wrong. It gets 400, while a well-formed request of a type without a reply gets
// 404.
ge::test::ScriptedReply FakeGameServer::reply(const ge::test::ReceivedRequest& request) {
    Received received;
    received.body = request.body;
    const web::FormFields form = web::parseForm(request.body);
    bool found = false;
    received.json = web::formValue(form, "data", &found);
    ValueMap object;
    if (request.method == "POST" && found &&
        JsonConverter::getInstance()->parseValueMap(received.json.data(), received.json.size(), object) &&
        object.count("type") > 0) {
        received.wellFormed = true;
        received.type = object["type"].asInt();
        // Must come before the lookups below: operator[] adds a missing key, so counting
        // afterwards would find "pf" and "id" in every request.
        received.hasPlatform = object.count("pf") > 0 && object.count("id") > 0;
        received.platform = object["pf"].asString();
        received.id = object["id"].asString();
        received.data = object["data"];
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _received.push_back(received);
    if (!received.wellFormed) return ge::test::ScriptedReply(400, "bad request");
    auto scripted = _replies.find(received.type);
    // The reply is copied while the lock is still held, so answer() can't change it halfway.
    return scripted == _replies.end() ? ge::test::ScriptedReply(404, "unknown type") : scripted->second;
}

std::vector<FakeGameServer::Received> FakeGameServer::received() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _received;
}

std::vector<int> FakeGameServer::receivedTypes() const {
    std::vector<int> types;
    // received() takes the lock and returns a copy. Locking here as well would lock a
    // non-recursive mutex twice.
    for (const Received& r : received()) types.push_back(r.type);
    return types;
}

bool FakeGameServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    // The count is the HTTP server's own and not the size of _received.
    return _http.waitForRequests(count, timeout);
}

}  // namespace game_test
