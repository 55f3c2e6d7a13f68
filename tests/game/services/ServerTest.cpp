// The game server client against the fake game server: what each request
// sends, the events and states of their results, the cache and its file,
// and replies that are hostile, slow or never come.
#include <gtest/gtest.h>

#include <climits>

#include "OnlineTestSupport.h"
#include "services/ServerDataPort.h"

using ge::Value;
using ge::ValueMap;
using ge::test::ScriptedReply;
using online_test::Seen;

namespace {

// Runs the whole game client against a local fake server and checks it from both ends: the
// requests as the server received them, and the events, states and cache the client ends up with.
// A test starts the game, may log in, sends a request and then runs frames until the answer has
// been taken. Events are compared as complete lists, and taking them empties the record, so an
// extra, lost or reordered event since the last take fails the test. In a Seen entry the last two
// numbers are the states of the score post and of the leaderboard request when the event fired.
const char* const kPostScore = Server::EVENT_POST_SCORE;
const char* const kUserUpdated = Server::EVENT_USER_UPDATED;
const char* const kUserData = Server::EVENT_USER_DATA;
const char* const kLeaderboard = Server::EVENT_REALTIME_LEADERBOARD_LOADED;
constexpr int kLoggedIn = SocialState::LOGGED_IN;

class ServerTest : public online_test::OnlineTest {
protected:
    // A member that is absent comes back as a marker map holding "missing", never as an empty map.
    // A comparison with ValueMap() therefore passes only when the member is in the cache and
    // empty.
    ValueMap cachedMember(const char* name) {
        const ValueMap cache = serverCache();
        auto found = cache.find(name);
        return found == cache.end() ? ValueMap{{"missing", Value(true)}} : found->second.asValueMap();
    }
    // Frames until the server has answered that many requests and the client has taken them.
    bool runUntilAnswered(size_t requests) {
        // The count alone would be too early, because the server has a request before the client
        // has its reply; idle() covers the second half. The count runs from the creation of the
        // fakes, so callers that have already sent something pass the earlier count plus the new
        // requests.
        return runUntil([&] { return fakes->gameServer.received().size() >= requests && idle(); });
    }
    // State 0 means that no request of that kind is under way. User data requests have no state
    // here, so tests that send one wait for its event or its data instead.
    bool idle() const {
        return server()->getLoginState() == 0 && server()->getPostScoreState() == 0 && leaderboardIdle();
    }
};

TEST_F(ServerTest, UserUpdateScorePostAndUserDataOnTheWire) {
    startGame();
    logInWith(Social::FACEBOOK);
    // The log-in has sent requests of its own by now. All counts and indexes below are relative to
    // this number.
    const size_t before = fakes->gameServer.received().size();

    server()->updateUser();
    ASSERT_TRUE(runUntil([this] { return !eventNames().empty(); }));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kUserUpdated, kLoggedIn, 0, 0, 0}}));

    // Recording a result while logged in posts the score by itself. The record stays
    // unsynchronized until the server has accepted that post.
    user()->recordGameResult(500, 3);
    EXPECT_FALSE(user()->isSynchronized());
    // Three requests since the log-in: the user update, the score, and the leaderboard that the
    // client asks for after a successful score post.
    ASSERT_TRUE(runUntilAnswered(before + 3));
    // The leaderboard request starts only after the score has succeeded. A success event still
    // shows its own state as SUCCEEDED, and the score's state is back at 0 by the time the
    // leaderboard's sending event fires.
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kPostScore, kLoggedIn, 0, RequestState::SENDING, 0},
                                               {kPostScore, kLoggedIn, 0, RequestState::SUCCEEDED, 0},
                                               {kLeaderboard, kLoggedIn, 0, 0, RequestState::SENDING},
                                               {kLeaderboard, kLoggedIn, 0, 0, RequestState::SUCCEEDED}}));
    EXPECT_TRUE(user()->isSynchronized());

    fakes->gameServer.serve(ServerRequestType::USER_DATA, {{"star", Value(40)}, {"rarity", Value(3)}});
    server()->requestUserData();
    ASSERT_TRUE(runUntil([this] { return !eventNames().empty(); }));
    EXPECT_EQ(takeEventNames(), std::vector<std::string>{kUserData});
    EXPECT_EQ(server()->getUserData(), (ValueMap{{"star", Value(40)}, {"rarity", Value(3)}}));
    // The reply has to be in the cache as well as in memory, since a later start without a server
    // shows it from there.
    const ValueMap cached = cachedMember("user_data");
    EXPECT_EQ(cached.at("star").asInt(), 40);
    EXPECT_EQ(cached.at("rarity").asInt(), 3);

    const auto sent = fakes->gameServer.received();
    const std::vector<int> types(fakes->gameServer.receivedTypes());
    // In order: user update, score post, leaderboard, user data. The numbers are written out
    // because they are part of the protocol, so a changed constant fails here.
    ASSERT_EQ(std::vector<int>(types.begin() + before, types.end()), (std::vector<int>{1, 1000, 3000, 2000}));
    const ValueMap profile{{"name", Value("Ada Lovelace")}, {"gender", Value("female")},
                           {"profile", Value(user()->getProfile())}};
    for (size_t i = before; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].platform, "fb");
        EXPECT_EQ(sent[i].id, "10001");
    }
    // With the order checked above, before + 0 is the user update, before + 1 the score and before
    // + 3 the user data request, which has no content and sends a null "data".
    EXPECT_EQ(sent[before].data, Value(profile));
    EXPECT_EQ(sent[before + 1].data.asValueMap().at("best_score").asInt(), 500);
    EXPECT_EQ(sent[before + 3].data, Value());
}

// A player name with the characters that end or change form fields reaches
// the server as it is.
TEST_F(ServerTest, RequestTextIsEncodedForTheForm) {
    // Besides the form's own characters, the quote and the backslash need escaping in the JSON
    // inside the form field, and the last character takes several bytes in UTF-8.
    const std::string name = "A&B+C%D=E f\"g\\h 名";
    fakes->networks.setFacebookProfile({{"id", Value("10001")}, {"name", Value(name)}, {"gender", Value("male")}});
    startGame();
    logInWith(Social::FACEBOOK);
    const auto sent = fakes->gameServer.received();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].wellFormed);
    EXPECT_EQ(sent[0].data.asValueMap().at("name").asString(), name);
    // The form has a single field, so a raw & could only come from the name, where it would cut
    // the field short. A raw + would be decoded as a space.
    EXPECT_EQ(sent[0].body.find('&'), std::string::npos);
    EXPECT_EQ(sent[0].body.find('+'), std::string::npos);
    // %7B is the encoded opening brace. Searching backwards from position 0 can match only at the
    // start, so the result 0 means that the body begins with this text.
    EXPECT_EQ(ServerDataPort::makeBody({{"type", Value(0)}}).rfind("data=%7B", 0), 0u);
}

TEST_F(ServerTest, GuardsWhileLoggedOut) {
    startGame();
    // Recording a result would post the score if somebody were logged in. Here it only leaves the
    // record unsynchronized, and the three direct calls below are ignored without an event.
    user()->recordGameResult(500, 3);
    server()->updateUser();
    server()->requestUserData();
    server()->postScore();
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(user()->isSynchronized());

    // Two leaderboard requests in one frame: one request, one sending event;
    // without a login it carries only "type" and "data".
    server()->requestRealtimeLeaderboard();
    server()->requestRealtimeLeaderboard();
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLeaderboard, 0, 0, 0, RequestState::SENDING}}));
    ASSERT_TRUE(runUntilAnswered(1));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLeaderboard, 0, 0, 0, RequestState::SUCCEEDED}}));
    const auto sent = fakes->gameServer.received();
    // One request in all: neither the guarded calls further up nor the second leaderboard call
    // reached the server.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ServerRequestType::REALTIME_LEADERBOARD);
    EXPECT_FALSE(sent[0].hasPlatform);
    EXPECT_NE(sent[0].json.find("\"data\""), std::string::npos);
    EXPECT_EQ(sent[0].json.find("\"pf\""), std::string::npos);
    // A leaderboard reply says nothing about the score, so the result recorded above is still
    // waiting to be sent.
    EXPECT_FALSE(user()->isSynchronized());
}

TEST_F(ServerTest, LeaderboardEndTimeCacheAndReaders) {
    // The fraction shows how the sum is made: clock and countdown each lose their fraction before
    // they are added. With 99.9 this gives 1700000000 + 99 = 1700000099, while adding first would
    // give 1700000100.6 and so 1700000100.
    model_test::ManualClock wallClock(1700000000.7);
    struct Case {
        Value countDown;
        int endTime;
    };
    // A missing countdown counts as 0, so the round ends now, and a number given as text is read
    // as a number. 1e300 is first held at INT_MAX; adding the clock gives 3847483647, which is
    // held at INT_MAX again. -1e300 is held at INT_MIN, and the sum -447483648 fits. The last case
    // also decides what the restart below finds.
    const Case cases[] = {
        {Value(100), 1700000100},
        {Value(), 1700000000},
        {Value(99.9), 1700000099},
        {Value(1e300), INT_MAX},  // in 64 bits, then held within the stored integer's range
        {Value(-1e300), INT_MIN + 1700000000},
        {Value("250"), 1700000250},
    };
    startGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countDown.getDescription());
        ValueMap board = game_test::FakeGameServer::defaultLeaderboard();
        // The default board has a countdown of its own. It has to go first, or the case without a
        // value would send that one.
        board.erase("count_down");
        if (c.countDown.getType() != Value::Type::NONE) board["count_down"] = c.countDown;
        fakes->gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, board);
        const size_t before = fakes->gameServer.received().size();
        server()->requestRealtimeLeaderboard();
        ASSERT_TRUE(runUntilAnswered(before + 1));
        EXPECT_EQ(server()->getEndTime(), c.endTime);
        const ValueMap cached = cachedMember("realtime_lb");
        // The cache keeps the moment the round ends in place of the countdown, because a countdown
        // would be wrong after a restart.
        EXPECT_EQ(cached.count("count_down"), 0u);
        EXPECT_EQ(cached.at("end_time").asInt(), c.endTime);
    }

    // The next start reads it all from the cache file.
    stopGame();
    startGame();
    EXPECT_TRUE(server()->hasRealtimeLeaderboard());
    EXPECT_TRUE(server()->hasAthletics());
    // The value of the last case, 1700000000 + 250.
    EXPECT_EQ(server()->getEndTime(), 1700000250);
    EXPECT_EQ(server()->getMe().at("rank").asInt(), 7);
    // Two rewards have the indexes 0 and 1. An index past the end or below zero gives an empty
    // map.
    ASSERT_EQ(server()->getRewardListCount(), 2);
    EXPECT_EQ(server()->getReward(1).at("reward").asValueMap().at("star").asInt(), 2);
    EXPECT_TRUE(server()->getReward(2).empty());
    EXPECT_TRUE(server()->getReward(-1).empty());
}

// A failed leaderboard request keeps the cached round while it runs and
// empties it once the round is over.
TEST_F(ServerTest, FailedLeaderboardRequestsAndTheEndOfTheRound) {
    model_test::ManualClock wallClock(1700000000.0);
    startGame();
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(runUntilAnswered(1));
    takeEvents();
    // From here on the leaderboard requests are answered with an error; the round in the cache
    // comes from the good reply before.
    fakes->gameServer.answer(ServerRequestType::REALTIME_LEADERBOARD, ScriptedReply(500, "down"));

    // This step and the next one, to 99.5 s and then to exactly 100 s, lie on either side of the
    // round's end.
    wallClock.advance(99.5);
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(runUntilAnswered(2));
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLeaderboard, 0, 0, 0, RequestState::SENDING},
                                               {kLeaderboard, 0, 0, 0, RequestState::FAILED}}));
    EXPECT_TRUE(server()->hasRealtimeLeaderboard());

    wallClock.advance(0.5);
    // Read before the request, so that the check at the end sees exactly one more save: emptying
    // the round is written to the file, and written once.
    const int saves = writer.replaced[path(SaveFiles::SERVER_CACHE_FILE)];
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(runUntilAnswered(3));
    EXPECT_FALSE(server()->hasRealtimeLeaderboard());
    // Empty, not absent: the member stays in the cache file without content.
    EXPECT_EQ(cachedMember("realtime_lb"), ValueMap());
    EXPECT_EQ(writer.replaced[path(SaveFiles::SERVER_CACHE_FILE)], saves + 1);
}

// Without a server the game still shows the last round and user data from
// the cache; every request ends in its failure event.
TEST_F(ServerTest, CacheServesWhenTheServerIsGone) {
    // The clock stands still for both runs. The cached round is therefore still running when the
    // requests fail, and a failure does not empty it.
    model_test::ManualClock wallClock(1700000000.0);
    startGame();
    logInWith(Social::WEIBO);
    server()->requestUserData();
    ASSERT_TRUE(runUntil([this] { return !server()->getUserData().empty(); }));
    stopGame();

    // Holds a port that refuses connections for the rest of the test. The address changes between
    // the two runs, so the second one has no game server from its first request on.
    ge::test::RefusingPort dead;
    OnlineSettings settings = OnlineSettings::get();
    settings.serverUrl = "http://127.0.0.1:" + std::to_string(dead.port());
    OnlineSettings::set(settings);
    startGame();
    EXPECT_TRUE(server()->hasRealtimeLeaderboard());
    EXPECT_EQ(server()->getUserData().at("star").asInt(), 12);

    // Only the game server is gone. The social network still answers, so the player can log in.
    social()->autoLogin();
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    takeEvents();
    server()->requestUserData();
    server()->requestRealtimeLeaderboard();
    user()->recordGameResult(100, 2);
    // Five events for three requests: the leaderboard and the score each report sending and
    // failure, user data only its result.
    ASSERT_TRUE(runUntil([this] { return eventNames().size() >= 5; }));
    // Answered in the order sent, each kind in its own state.
    constexpr int kSending = RequestState::SENDING;
    constexpr int kFailed = RequestState::FAILED;
    // The sending events come first, in call order. User data was asked for first and so fails
    // first, while the other two still show SENDING. When the score fails as the last one, the
    // leaderboard's state is already back at 0.
    EXPECT_EQ(takeEvents(), (std::vector<Seen>{{kLeaderboard, kLoggedIn, 0, 0, kSending},
                                               {kPostScore, kLoggedIn, 0, kSending, kSending},
                                               {kUserData, kLoggedIn, 0, kSending, kSending},
                                               {kLeaderboard, kLoggedIn, 0, kSending, kFailed},
                                               {kPostScore, kLoggedIn, 0, kFailed, 0}}));
    EXPECT_TRUE(server()->hasRealtimeLeaderboard());
    EXPECT_EQ(server()->getUserData().at("star").asInt(), 12);
    EXPECT_FALSE(user()->isSynchronized());
}

// Replies that are not what the protocol says: each ends in the request's
// failure event, and neither the cache nor the player record changes.
TEST_F(ServerTest, HostileRepliesFailCleanly) {
    using game_test::FakeGameServer;
    // A reply that is correct in itself. The transport cases below use it, so that only the
    // status, the cut, the delay or the length can be the reason for the failure.
    const std::string served = FakeGameServer::replyText(2000, Value(), Value(ValueMap{{"star", Value(99)}}));
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    // The first cases spoil one part of the message each, the later ones its delivery. In the last
    // case the spaces in front are valid JSON whitespace, so only the limit of kMaxReplyBytes can
    // reject it.
    const Case cases[] = {
        {"another type", ScriptedReply(200, FakeGameServer::replyText(3000, Value(), Value(ValueMap{{"star", Value(99)}})))},
        {"type as text", ScriptedReply(200, R"({"type":"2000","err":null,"data":{"star":99}})")},
        {"null type", ScriptedReply(200, R"({"type":null,"err":null,"data":{"star":99}})")},
        {"no type", ScriptedReply(200, R"({"err":null,"data":{"star":99}})")},
        {"no err", ScriptedReply(200, R"({"type":2000,"data":{"star":99}})")},
        {"no data", ScriptedReply(200, R"({"type":2000,"err":null})")},
        {"an error", ScriptedReply(200, R"({"type":2000,"err":"busy","data":{"star":99}})")},
        {"an error page", ScriptedReply(200, "<html><body>Service Unavailable</body></html>")},
        {"an array", ScriptedReply(200, "[2000, null, {}]")},
        {"nothing", ScriptedReply(200, "")},
        {"status 500", ScriptedReply(500, served)},
        {"a redirect", ScriptedReply(302, "", {"Location: file:///etc/passwd"})},
        {"cut short", ScriptedReply(200, served).cutMidBody()},
        {"too slow", ScriptedReply(200, served).delayed(3000)},
        {"silence", ScriptedReply::silence()},
        {"too long", ScriptedReply(200, std::string(ServerDataPort::kMaxReplyBytes + 1, ' ') + served)},
    };
    startGame();
    logInWith(Social::WEIBO);
    // Taken after the log-in, which may set these values itself. The star value 99 of the bad
    // replies would show up against them.
    const ValueMap userServer{{"star", Value(user()->getStar())}, {"rarity", Value(user()->getRarity())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes->gameServer.answer(ServerRequestType::USER_DATA, c.reply);
        server()->requestUserData();
        ASSERT_TRUE(runUntil([this] { return !eventNames().empty(); }));
        // A failure has the same event name as a success. What tells them apart is that the user
        // data stays empty.
        EXPECT_EQ(takeEventNames(), std::vector<std::string>{kUserData});
        EXPECT_TRUE(server()->getUserData().empty());
        EXPECT_EQ(user()->getStar(), userServer.at("star").asInt());
        EXPECT_EQ(user()->getRarity(), userServer.at("rarity").asInt());
    }
    EXPECT_EQ(cachedMember("user_data"), ValueMap());
}

// Numbers from the server are brought into their ranges before anything
// reads them.
TEST_F(ServerTest, ServerNumbersAreClampedBeforeTheyAreKept) {
    // Each value is wrong in its own way: too large for an integer, above the highest rarity,
    // below zero, or text where a number belongs.
    const ValueMap wild{{"star", Value(1e300)},          {"rarity", Value(99)},
                        {"rarity_progress", Value(-5.0)}, {"week_champion", Value(-3)},
                        {"score", Value("a lot")}};
    // The same values are served for the log-in and for user data, because they take two ways in:
    // one into the player record, the other into the stored user data.
    fakes->gameServer.serve(ServerRequestType::LOGIN, wild);
    fakes->gameServer.serve(ServerRequestType::USER_DATA, wild);
    startGame();
    logInWith(Social::FACEBOOK);
    EXPECT_EQ(user()->getStar(), INT_MAX);
    EXPECT_EQ(user()->getRarity(), 5);
    EXPECT_EQ(user()->getRarityProgress(), 0.0f);
    EXPECT_EQ(user()->getWeekChampion(), 0);

    server()->requestUserData();
    ASSERT_TRUE(runUntil([this] { return !server()->getUserData().empty(); }));
    // Every member is kept with a corrected value: 1e300 becomes INT_MAX, 99 becomes 5, the
    // negative ones become 0 and the text becomes 0. The progress stays a floating point value.
    EXPECT_EQ(server()->getUserData(), (ValueMap{{"star", Value(INT_MAX)},
                                                 {"rarity", Value(5)},
                                                 {"rarity_progress", Value(0.0)},
                                                 {"week_champion", Value(0)},
                                                 {"score", Value(0)}}));
}

// Back in the foreground the game asks again for what may have changed:
// always without a cached round, else only while logged in.
TEST_F(ServerTest, ReturningToTheForegroundRefreshesTheServerData) {
    startGame();
    // Nothing is cached yet, so the leaderboard is asked for although nobody is logged in.
    context->onEnterForeground();
    ASSERT_TRUE(runUntilAnswered(1));
    EXPECT_EQ(fakes->gameServer.receivedTypes(), std::vector<int>{ServerRequestType::REALTIME_LEADERBOARD});

    context->onEnterForeground();  // a round is cached, nobody logged in
    // There is no event to wait for when nothing should happen, so the game gets a fixed time in
    // which a wrong request would show.
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(fakes->gameServer.received().size(), 1u);

    logInWith(Social::WEIBO);
    const size_t before = fakes->gameServer.received().size();
    context->onEnterForeground();
    // Exactly two more, not at least two: a third request in this time would keep the condition
    // from holding.
    ASSERT_TRUE(runUntil([&] { return fakes->gameServer.received().size() == before + 2 && idle(); }));
    const std::vector<int> types = fakes->gameServer.receivedTypes();
    EXPECT_EQ(std::vector<int>(types.begin() + before, types.end()),
              (std::vector<int>{ServerRequestType::USER_DATA, ServerRequestType::REALTIME_LEADERBOARD}));
}

// A reply that comes after the client is gone (the game closed while a
// request ran) reaches nothing.
TEST_F(ServerTest, RepliesAfterTheClientIsGoneAreDropped) {
    // The 200 ms leave time to close the game between the request and its reply.
    fakes->gameServer.answer(ServerRequestType::REALTIME_LEADERBOARD,
                             ScriptedReply(200, game_test::FakeGameServer::replyText(
                                                    3000, Value(), Value(game_test::FakeGameServer::defaultLeaderboard())))
                                 .delayed(200));
    startGame();
    server()->requestRealtimeLeaderboard();
    // Without this wait the game could close before the request is out, and the test would pass
    // without any late reply.
    ASSERT_TRUE(fakes->gameServer.waitForRequests(1));
    stopGame();
    takeEvents();
    // Twice the delay of the reply, so it has had its chance to arrive before the checks.
    runFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(cachedMember("realtime_lb"), ValueMap());
}

}  // namespace
