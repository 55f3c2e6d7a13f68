#pragma once
// A small HTTP/1.1 server for tests and benchmarks, on 127.0.0.1 and an
// ephemeral port. One connection at a time, one request per connection, on
// its own thread. Replies are scripted by path (the whole request target, query
// included), or made by a handler for a path (the target without its query);
// an unknown path gets a 404. It serves a bounded number of connections for a
// bounded time, then stops by itself (and refuses further connections).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ge::test {

struct ScriptedReply {
    ScriptedReply() = default;
    ScriptedReply(int status, std::string body, std::vector<std::string> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}
    // Reads the request and never answers.
    static ScriptedReply silence() {
        ScriptedReply reply;
        reply.silent = true;
        return reply;
    }
    ScriptedReply& delayed(int ms) {
        delayMs = ms;
        return *this;
    }
    ScriptedReply& cutMidBody() {
        closeMidBody = true;
        return *this;
    }
    // No Content-Length: the body ends when the connection closes.
    ScriptedReply& withoutLength() {
        noLength = true;
        return *this;
    }

    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra lines, such as "Location: /b"
    int delayMs = 0;                   // wait before answering
    bool closeMidBody = false;         // announce the body, send half, close
    bool silent = false;               // read the request, never answer
    bool noLength = false;             // no Content-Length header
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::string> headers;  // the lines as received
    std::string body;
    // The value of the first header of that name (any case), or "" without
    // one; found is set when given.
    std::string header(const std::string& name, bool* found = nullptr) const;
    // The target without its query, and the query without its "?".
    std::string pathOnly() const;
    std::string query() const;
};

// Makes the reply to a request; runs on the server's thread.
using ReplyHandler = std::function<ScriptedReply(const ReceivedRequest&)>;

class TestHttpServer {
public:
    explicit TestHttpServer(int maxConnections = 64,
                            std::chrono::milliseconds lifetime = std::chrono::seconds(60));
    ~TestHttpServer();

    // False when the socket could not be set up.
    bool isListening() const { return _listenFd >= 0; }
    int port() const { return _port; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

    void route(const std::string& path, const ScriptedReply& reply);
    // Requests whose target without its query is `path` and that no scripted
    // reply matches go to the handler.
    void route(const std::string& path, ReplyHandler handler);

    int connectionsAccepted() const;
    std::vector<ReceivedRequest> requests() const;
    // Waits until that many requests were read; false at the timeout.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // Stops serving and joins the thread.
    void stop();

private:
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void serve(int maxConnections);
    void handle(int fd);
    bool readRequest(int fd, ReceivedRequest* request);
    bool shouldStop() const;
    // Waits ms; false when the server must stop or the client hung up.
    bool pause(int fd, int ms) const;

    int _listenFd = -1;
    int _port = 0;
    std::chrono::steady_clock::time_point _deadline;
    std::thread _thread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopRequested = false;
    int _accepted = 0;
    std::map<std::string, ScriptedReply> _routes;
    std::map<std::string, ReplyHandler> _handlers;
    std::vector<ReceivedRequest> _requests;
};

// A local port that refuses connections while the object lives: bound,
// never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    int port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

}  // namespace ge::test
