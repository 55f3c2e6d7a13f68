/*
 * Runs the requests to the game server and keeps the latest replies on disk. A request method
 * checks its guard and hands its data to send; the reply comes back through onResponse, which
 * passes it to onRequestSucceeded or onRequestFailed. Login, score post and leaderboard each have
 * a state that blocks a second request while one is in flight. Their event is posted twice, at the
 * start and at the end, and listeners tell the two apart by reading the state. The player record
 * and the cache are updated before the closing event, so listeners find the new data in place.
 */
#include "services/Server.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/Log.h"
#include "common/GameClock.h"
#include "model/GameContext.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "network/HttpResponse.h"
#include "files/FileUtils.h"
#include "services/NativeIOS.h"
#include "services/OnlineSettings.h"
#include "services/ServerDataPort.h"
#include "services/ServerReply.h"
#include "services/Social.h"

using ge::Value;
using ge::ValueMap;

namespace {

const char* const kUserData = "user_data";
const char* const kRealtimeLeaderboard = "realtime_lb";

std::string cachePath() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getWritablePath() + SaveFiles::SERVER_CACHE_FILE : std::string();
}

// A number of seconds read as a whole number within the 32-bit range.
int64_t wholeSeconds(double seconds) {
    // Without this check NaN would come out as INT_MIN, because fmax returns its other argument
    // for NaN.
    if (std::isnan(seconds)) return 0;
    // Clamped before the cast, since casting a double that is out of range is undefined. 90.7
    // gives 90 and 1e12 gives 2147483647.
    return static_cast<int64_t>(std::trunc(std::fmin(std::fmax(seconds, INT_MIN), INT_MAX)));
}

// The profile that a login or a user update sends.
Value profileOf(const User* user) {
    return Value(ValueMap{{"name", Value(user->getName())},
                          {"gender", Value(user->getGender())},
                          {"profile", Value(user->getProfile())}});
}

}  // namespace

Server::Server() : _dataPort(new ServerDataPort()) { loadCache(); }

// Gives back the reference held since the constructor. The members are destroyed after this, and
// the end of _alive is what makes late replies see an expired pointer.
Server::~Server() { _dataPort->release(); }

// ---- requests ---------------------------------------------------------------

void Server::login() {
    // Unlike the other player requests, this one does not ask whether the social login is
    // complete.
    if (_loginState != RequestState::IDLE) return;
    GameContext* context = GameContext::getInstance();
    if (!context || !context->getUser()) return;
    // Set before the event, so that listeners read SENDING and a listener that calls login again
    // is turned away.
    _loginState = RequestState::SENDING;
    post(EVENT_LOGIN_USER);
    send(ServerRequestType::LOGIN, true, profileOf(context->getUser()));
}

void Server::updateUser() {
    GameContext* context = GameContext::getInstance();
    // There is no state for user updates, so several may be in flight at once.
    if (!context || !context->getUser() || !context->getSocial()->isLoggedIn()) return;
    send(ServerRequestType::UPDATE_USER, true, profileOf(context->getUser()));
}

void Server::postScore() {
    GameContext* context = GameContext::getInstance();
    if (!context || !context->getUser() || !context->getSocial()->isLoggedIn()) return;
    if (_postScoreState != RequestState::IDLE) return;
    _postScoreState = RequestState::SENDING;
    post(EVENT_POST_SCORE);
    // The score is read now; a better one reached while this request is in flight needs another
    // post.
    send(ServerRequestType::POST_SCORE, true,
         Value(ValueMap{{"best_score", Value(context->getUser()->getBestScore())}}));
}

void Server::requestUserData() {
    GameContext* context = GameContext::getInstance();
    if (!context || !context->getUser() || !context->getSocial()->isLoggedIn()) return;
    send(ServerRequestType::USER_DATA, true, Value());
}

void Server::requestRealtimeLeaderboard() {
    if (_leaderboardState != RequestState::IDLE) return;
    GameContext* context = GameContext::getInstance();
    if (!context) return;
    _leaderboardState = RequestState::SENDING;
    post(EVENT_REALTIME_LEADERBOARD_LOADED);
    // The leaderboard is also open to players who are not logged in; their request goes out
    // without "pf" and "id".
    const bool loggedIn = context->getUser() && context->getSocial()->isLoggedIn();
    send(ServerRequestType::REALTIME_LEADERBOARD, loggedIn, Value());
}

// With withPlayer set, the caller must have checked that the context and its user exist: they are
// used here without a test.
void Server::send(int type, bool withPlayer, const Value& data) {
    ValueMap request{{"type", Value(type)}, {"data", data}};
    if (withPlayer) {
        GameContext* context = GameContext::getInstance();
        Social* social = context->getSocial();
        request["pf"] = Value(type == ServerRequestType::LOGIN ? social->getPendingPlatform() : social->getPlatform());
        request["id"] = Value(context->getUser()->getId());
    }
    // The callback holds a plain this and may run after the server client is destroyed. The weak
    // pointer lets it find that out without keeping anything alive.
    std::weak_ptr<bool> alive = _alive;
    // The type also travels as the tag, for example "1000" for a score post. A failed request has
    // no reply body to read the type from, so the tag is what tells onRequestFailed which state to
    // release.
    _dataPort->post(OnlineSettings::get().serverUrl, std::to_string(type), request,
                    [this, alive](ge::network::HttpClient* client, ge::network::HttpResponse* response) {
                        if (!alive.expired()) onResponse(client, response);
                    });
}

// ---- replies ----------------------------------------------------------------

void Server::onResponse(ge::network::HttpClient*, ge::network::HttpResponse* response) {
    if (!response || !response->getHttpRequest()) return;
    const std::string tag = response->getHttpRequest()->getTag();
    if (!response->isSucceed()) {
        ge::log("Server: request %s failed (status %ld): %s", tag.c_str(), response->getResponseCode(),
                response->getErrorBuffer());
        onRequestFailed(tag);
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    // The type expected by the parser comes from the tag, so a reply that names another type is
    // treated as a failure of the request that was sent.
    const ServerReply reply = ServerReply::parse(body.data(), body.size(), std::atoi(tag.c_str()));
    if (!reply.served) {
        ge::log("Server: request %s failed: %s", tag.c_str(), reply.problem.c_str());
        onRequestFailed(tag);
        return;
    }
    onRequestSucceeded(reply.type, reply.data);
}

void Server::onRequestSucceeded(int type, const ValueMap& data) {
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    switch (type) {
        case ServerRequestType::LOGIN:
            // SUCCEEDED is visible only to listeners of the event below. The state must go back to
            // IDLE afterwards, or every later login would stop at its guard.
            _loginState = RequestState::SUCCEEDED;
            if (user) user->mergeServerData(data);
            post(EVENT_LOGIN_USER);
            _loginState = RequestState::IDLE;
            // Does nothing when a leaderboard request is already in flight.
            requestRealtimeLeaderboard();
            break;
        case ServerRequestType::UPDATE_USER:
            post(EVENT_USER_UPDATED);
            break;
        case ServerRequestType::POST_SCORE:
            _postScoreState = RequestState::SUCCEEDED;
            // The player record learns the outcome before the event, so listeners read it up to
            // date.
            if (user) user->onScorePosted();
            post(EVENT_POST_SCORE);
            _postScoreState = RequestState::IDLE;
            requestRealtimeLeaderboard();
            break;
        case ServerRequestType::USER_DATA:
            setUserData(data);
            post(EVENT_USER_DATA);
            break;
        case ServerRequestType::REALTIME_LEADERBOARD:
            _leaderboardState = RequestState::SUCCEEDED;
            setRealtimeLeaderboard(data);
            post(EVENT_REALTIME_LEADERBOARD_LOADED);
            _leaderboardState = RequestState::IDLE;
            break;
        default:
            break;
    }
}

void Server::onRequestFailed(const std::string& tag) {
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    switch (std::atoi(tag.c_str())) {
        case ServerRequestType::LOGIN:
            _loginState = RequestState::FAILED;
            post(EVENT_LOGIN_USER);
            _loginState = RequestState::IDLE;
            break;
        case ServerRequestType::UPDATE_USER:
            // The same event as on success, and no state goes with it: listeners learn only that
            // the request has ended.
            post(EVENT_USER_UPDATED);
            break;
        case ServerRequestType::POST_SCORE:
            _postScoreState = RequestState::FAILED;
            if (user) user->onScorePostFailed();
            post(EVENT_POST_SCORE);
            _postScoreState = RequestState::IDLE;
            break;
        case ServerRequestType::USER_DATA:
            // The cached user data stays as it was, so listeners can go on showing the last known
            // values.
            post(EVENT_USER_DATA);
            break;
        case ServerRequestType::REALTIME_LEADERBOARD:
            _leaderboardState = RequestState::FAILED;
            // A round that has ended is never shown as current.
            if (hasRealtimeLeaderboard() && int64_t(getEndTime()) - nowSeconds() < 1) setRealtimeLeaderboard(ValueMap());
            post(EVENT_REALTIME_LEADERBOARD_LOADED);
            _leaderboardState = RequestState::IDLE;
            break;
        default:
            break;
    }
}

// ---- the cache --------------------------------------------------------------

ValueMap Server::getUserData() const {
    auto found = _cache.find(kUserData);
    return found == _cache.end() ? ValueMap() : found->second.asValueMap();
}

void Server::setUserData(const ValueMap& data) {
    _cache[kUserData] = Value(data);
    saveCache();
}

// Returns a reference into the cache, which holds only until the entry is replaced; a missing
// entry gives the shared empty map.
const ValueMap& Server::leaderboard() const {
    auto found = _cache.find(kRealtimeLeaderboard);
    return found == _cache.end() ? ge::ValueMapNull : found->second.asValueMap();
}

// The getters below rely on the null value returned for a missing member: it reads as false, 0 or
// an empty container, so they need no checks of their own.
const Value& Server::leaderboardMember(const char* name) const {
    const ValueMap& board = leaderboard();
    auto found = board.find(name);
    return found == board.end() ? Value::Null : found->second;
}

bool Server::hasRealtimeLeaderboard() const { return !leaderboard().empty(); }

void Server::setRealtimeLeaderboard(const ValueMap& data) {
    ValueMap copy = data;
    // An empty map must stay empty: adding "end_time" would make hasRealtimeLeaderboard answer
    // true for a cleared board.
    if (!copy.empty()) {
        auto countDown = copy.find("count_down");
        // A count-down is right only at the moment it arrives, while an end time stays right in
        // the cache file. 90.7 received at time 1000 is stored as 1090; a missing count-down
        // stores the current time.
        const int64_t seconds = countDown == copy.end() ? 0 : wholeSeconds(countDown->second.asDouble());
        if (countDown != copy.end()) copy.erase(countDown);
        // In 64 bits, then kept within the range of the stored integer.
        const int64_t endTime = seconds + nowSeconds();
        copy["end_time"] = Value(static_cast<int>(std::min<int64_t>(std::max<int64_t>(endTime, INT_MIN), INT_MAX)));
    }
    _cache[kRealtimeLeaderboard] = Value(copy);
    saveCache();
}

bool Server::hasAthletics() const { return leaderboardMember("has_athletics").asBool(); }

int Server::getEndTime() const { return leaderboardMember("end_time").asInt(); }

ValueMap Server::getMe() const { return leaderboardMember("me").asValueMap(); }

int Server::getRewardListCount() const {
    return static_cast<int>(leaderboardMember("reward_list").asValueVector().size());
}

ValueMap Server::getReward(int index) const {
    const ge::ValueVector& list = leaderboardMember("reward_list").asValueVector();
    // Checked on both sides, so a caller may pass any index, also when the list is missing.
    if (index < 0 || index >= static_cast<int>(list.size())) return ValueMap();
    return list[index].asValueMap();
}

void Server::loadCache() {
    _cache = LocalDataPort::getInstance()->readScrambledFile(cachePath(), SaveFiles::SERVER_CACHE_KEY);
    // When nothing was read, both entries are created empty and written at once.
    if (_cache.empty()) {
        _cache[kRealtimeLeaderboard] = Value(ValueMap());
        _cache[kUserData] = Value(ValueMap());
        saveCache();
    }
}

// Both entries share one file, so each change to either rewrites the whole cache.
void Server::saveCache() {
    LocalDataPort::getInstance()->writeScrambledFile(_cache, cachePath(), SaveFiles::SERVER_CACHE_KEY);
}

// ---- helpers ----------------------------------------------------------------

int64_t Server::nowSeconds() {
    GameContext* context = GameContext::getInstance();
    NativeIOS* native = context ? context->getNativeIOS() : nullptr;
    // The native clock is preferred; the game clock steps in when there is no context or no native
    // object.
    const double now = native ? native->getCurrentTime() : GameClock::now();
    // A NaN or infinite time counts as 0, because casting it to an integer is undefined.
    return std::isfinite(now) ? static_cast<int64_t>(std::trunc(now)) : 0;
}

// The event carries no data: listeners read the states and the cache from the server client.
void Server::post(const char* event) {
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
}
