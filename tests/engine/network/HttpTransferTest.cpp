// What goes on the wire and what comes back: statuses, bodies, headers,
// redirects, refused addresses, timeouts and connection failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/network/HttpTestSupport.h"

namespace ge::test {
namespace {

using namespace std::chrono_literals;

using HttpTransferTest = HttpClientTest;

// All four requests are sent before the first frame runs, and calls[i] is then compared with
// cases[i], so the test also relies on callbacks coming in the order of sending. A 404 or 500
// counts as a finished exchange: it fails, but keeps its real status, body and headers with an
// empty error text. Transfers that break off report -1 and a text instead, as the later tests
// show.
TEST_F(HttpTransferTest, StatusDecidesSuccessAndTheBodyIsKept) {
    struct Case {
        int status;
        const char* body;
        bool succeed;
    };
    const Case cases[] = {
        {200, "fine", true},
        {204, "", true},
        {404, "<html>no such page</html>", false},
        {500, "server broke", false},
    };
    for (const Case& c : cases) {
        std::string path = "/status/" + std::to_string(c.status);
        server.route(path, ScriptedReply(c.status, c.body, {"X-Probe: yes"}));
        send(Type::GET, server.url(path), path);
    }
    // Must be an ASSERT: with fewer callbacks than cases, calls[i] below would read past the end
    // of the deque.
    ASSERT_TRUE(runFramesUntil(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CallbackRecord& r = calls[i];
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(r.code, cases[i].status);
        EXPECT_EQ(r.succeed, cases[i].succeed);
        EXPECT_EQ(r.body, cases[i].body);
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // the header text opens with the status line, such as "HTTP/1.1 404".
        EXPECT_EQ(r.header.rfind("HTTP/1.1 " + std::to_string(cases[i].status), 0), 0u);
        EXPECT_NE(r.header.find("X-Probe: yes\r\n"), std::string::npos);
        EXPECT_EQ(r.error, "");
    }
}

// A body past the request's limit fails, whether its length is announced or
// only found while it arrives; at the limit it passes.
TEST_F(HttpTransferTest, ResponseSizeLimit) {
    struct Case {
        size_t limit;
        size_t size;
        bool unannounced;  // no length in the header
        bool succeed;
    };
    // Limit 0 means no limit, so 300000 bytes pass. Then come the exact limit and one byte more
    // (100000 and 100001) with an announced length, and both outcomes again without one, where the
    // client can only count what arrives.
    const Case cases[] = {
        {0, 300000, false, true}, {100000, 100000, false, true}, {100000, 100001, false, false},
        {100000, 300000, true, false}, {100000, 100000, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string path = "/size/" + std::to_string(i);
        const std::string body(c.size, 'x');
        ScriptedReply reply(200, body);
        server.route(path, c.unannounced ? reply.withoutLength() : reply);
        // makeRequest is used in place of send because the limit has to be on the request before
        // the client gets it. The release afterwards gives up the test's own reference, just as
        // send does.
        network::HttpRequest* request = makeRequest(Type::GET, server.url(path), path);
        request->setMaxResponseSize(c.limit);
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(runFramesUntil(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].succeed, cases[i].succeed);
        if (!cases[i].succeed) {
            // The text names the limit, not the size of the response, so it reads the same whether
            // or not the length was announced.
            EXPECT_EQ(calls[i].error, "the response is larger than " + std::to_string(cases[i].limit) + " bytes");
            // A refused response may still hold the part that came in, but never more than the
            // limit.
            EXPECT_LE(calls[i].body.size(), cases[i].limit);
        }
    }
}

TEST_F(HttpTransferTest, BodiesAndHeaderLinesGoOutAsGiven) {
    struct Case {
        Type type;
        const char* method;
        std::string body;
    };
    // The empty POST and PUT must still announce a length of 0. The quotes and the & must arrive
    // unescaped. "bin\0ary" is built with its length of 7, since a plain C string would end at the
    // zero byte and leave only "bin".
    const Case cases[] = {
        {Type::POST, "POST", ""},
        {Type::POST, "POST", "data={\"type\":1,\"id\":\"x&y\"}"},
        {Type::PUT, "PUT", ""},
        {Type::PUT, "PUT", std::string("bin\0ary", 7)},
        {Type::GET, "GET", ""},
        {Type::DELETE, "DELETE", ""},
    };
    server.route("/echo", ScriptedReply(200, "ok"));
    for (const Case& c : cases) {
        network::HttpRequest* request = makeRequest(c.type, server.url("/echo"), c.method, c.body);
        request->setHeaders({"Content-Type: text/plain", "X-Game: quorvel"});
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(runFramesUntil(std::size(cases)));
    // All six requests share one path, so the server's log can be matched to the cases only by
    // order. Its size is asserted first because the loop indexes it.
    std::vector<ReceivedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(calls[i].succeed);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].body, cases[i].body);
        EXPECT_EQ(seen[i].header("Content-Type"), "text/plain");
        EXPECT_EQ(seen[i].header("X-Game"), "quorvel");
        if (cases[i].type == Type::POST || cases[i].type == Type::PUT) {
            // The flag shows that the header was really there, apart from its value. GET and
            // DELETE are left out, as they carry no body here.
            bool hasLength = false;
            EXPECT_EQ(seen[i].header("Content-Length", &hasLength),
                      std::to_string(cases[i].body.size()));
            EXPECT_TRUE(hasLength);
        }
    }
}

// The POST ends at the redirect: its 302 is the final answer, which is no success, and the body
// "moved" is handed over. GET and DELETE report only the page they end on.
TEST_F(HttpTransferTest, GetAndDeleteFollowRedirectsPostDoesNot) {
    server.route("/from", ScriptedReply(302, "moved", {"Location: /to"}));
    server.route("/to", ScriptedReply(200, "arrived"));
    send(Type::GET, server.url("/from"), "get");
    send(Type::POST, server.url("/from"), "post", "data={}");
    send(Type::DELETE, server.url("/from"), "delete");
    ASSERT_TRUE(runFramesUntil(3));

    EXPECT_TRUE(calls[0].succeed);
    EXPECT_EQ(calls[0].code, 200);
    EXPECT_EQ(calls[0].body, "arrived");
    EXPECT_FALSE(calls[1].succeed);
    EXPECT_EQ(calls[1].code, 302);
    EXPECT_EQ(calls[1].body, "moved");
    EXPECT_TRUE(calls[2].succeed);
    EXPECT_EQ(calls[2].code, 200);

    // The log proves two more things than the callbacks can: DELETE is still a DELETE after the
    // redirect, and each request finishes its redirect before the next one starts.
    std::vector<std::string> paths;
    for (const ReceivedRequest& r : server.requests()) paths.push_back(r.method + " " + r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /from", "GET /to", "POST /from", "DELETE /from",
                                               "DELETE /to"}));
}

// The route points to itself, so only the client's own limit ends the chain. Running into it is a
// failed transfer, hence -1 and an error text and not the last 302.
TEST_F(HttpTransferTest, RedirectsStopAfterTen) {
    server.route("/loop", ScriptedReply(302, "", {"Location: /loop"}));
    send(Type::GET, server.url("/loop"), "loop");
    ASSERT_TRUE(runFramesUntil(1));
    EXPECT_FALSE(calls[0].succeed);
    EXPECT_EQ(calls[0].code, -1);
    EXPECT_NE(calls[0].error, "");
    EXPECT_EQ(server.requests().size(), 11u);  // the first and ten redirects
}

// Addresses that must never be read, directly or through a redirect.
TEST_F(HttpTransferTest, OnlyHttpAndHttpsAreUsed) {
    const std::string secretPath = std::string(GE_BINARY_DIR) + "/http-client-secret.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file. It is therefore complete before any request could read it, and a client that opened it
    // would show "secret" in the body.
    std::ofstream(secretPath) << "player secret";
    const std::string fileUrl = "file://" + secretPath;
    server.route("/to-file", ScriptedReply(302, "", {"Location: " + fileUrl}));
    // The FTP address uses the test server's own port, so an attempt to connect there, directly or
    // after the redirect, would raise the connection count checked below.
    const std::string localFtp = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";
    server.route("/to-ftp", ScriptedReply(302, "", {"Location: " + localFtp}));

    const std::string urls[] = {fileUrl, localFtp, server.url("/to-file"), server.url("/to-ftp")};
    for (const std::string& url : urls) send(Type::GET, url, url);
    ASSERT_TRUE(runFramesUntil(std::size(urls)));
    for (const CallbackRecord& r : calls) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.code, -1);
        EXPECT_NE(r.error, "");
        EXPECT_EQ(r.body.find("secret"), std::string::npos);
    }
    // Only the two redirecting requests reached the server.
    EXPECT_EQ(server.connectionsAccepted(), 2);
    std::remove(secretPath.c_str());
}

// The route exists, so a connection would have been answered; the count of 1 belongs to the GET
// alone. The unknown request gets code -1 but, unlike a failed transfer, no error text, and it
// doesn't hold up the request behind it.
TEST_F(HttpTransferTest, UnknownRequestIsAnsweredWithoutAConnection) {
    server.route("/a", ScriptedReply(200, "a"));
    send(Type::UNKNOWN, server.url("/a"), "unknown");
    send(Type::GET, server.url("/a"), "after");
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(calls[0].tag, "unknown");
    EXPECT_FALSE(calls[0].succeed);
    EXPECT_EQ(calls[0].code, -1);
    EXPECT_EQ(calls[0].error, "");
    EXPECT_TRUE(calls[0].body.empty() && calls[0].header.empty());
    EXPECT_TRUE(calls[1].succeed);
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(HttpTransferTest, SlowSilentOrCutShortRepliesFail) {
    // Replaces the fixture's limits of 5 and 10 before anything is sent, so that the late reply
    // misses the second one.
    client->setTimeoutsForTesting(5, 1);
    server.route("/silent", ScriptedReply::silence());
    server.route("/late", ScriptedReply(200, "too late").delayed(3000));
    server.route("/cut", ScriptedReply(200, std::string(100, 'x')).cutMidBody());
    for (const char* path : {"/silent", "/late", "/cut"}) send(Type::GET, server.url(path), path);
    ASSERT_TRUE(runFramesUntil(3, 30s));
    // The cut reply is scripted with status 200 and still reports -1: a status is passed on only
    // when the whole transfer succeeds.
    for (const CallbackRecord& r : calls) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.code, -1);
        EXPECT_NE(r.error, "");
    }
    EXPECT_TRUE(calls[0].body.empty());
    // What arrived before the connection closed is kept.
    EXPECT_EQ(calls[2].body, std::string(50, 'x'));
}

TEST_F(HttpTransferTest, RefusedPortFailsAtOnceAndItsTextNeverLingers) {
    // The limits are raised well above the 10 seconds checked below, so a quick end can't be a
    // timeout.
    client->setTimeoutsForTesting(30, 60);
    RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    server.route("/missing", ScriptedReply(404, "gone"));
    auto started = std::chrono::steady_clock::now();
    // The order matters: a refusal comes directly before the 404 and again before the overlong
    // URL, so a text left over from it would show up in the next callback.
    send(Type::GET, "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", "refused");
    send(Type::GET, server.url("/missing"), "missing");
    send(Type::GET, "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", "refused again");
    // libcurl refuses a URL this long before any transfer starts.
    send(Type::GET, server.url("/" + std::string(9000000, 'a')), "too long");
    ASSERT_TRUE(runFramesUntil(4));
    // Far sooner than the connection timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    EXPECT_FALSE(calls[0].succeed);
    EXPECT_EQ(calls[0].code, -1);
    EXPECT_NE(calls[0].error.find("connect"), std::string::npos) << calls[0].error;
    // Later failures never show an earlier one's text.
    EXPECT_FALSE(calls[1].succeed);
    EXPECT_EQ(calls[1].code, 404);
    // A 404 is a finished transfer, so its text must be empty even right after a refusal.
    EXPECT_EQ(calls[1].error, "");
    EXPECT_NE(calls[2].error, "");
    EXPECT_FALSE(calls[3].succeed);
    EXPECT_EQ(calls[3].code, -1);
    EXPECT_NE(calls[3].error, "");
    EXPECT_EQ(calls[3].error.find("connect"), std::string::npos) << calls[3].error;
    // Only the request for /missing got through to the server.
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace ge::test
