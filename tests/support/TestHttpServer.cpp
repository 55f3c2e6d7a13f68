/*
 * Serves scripted HTTP replies on a loopback socket from one background thread. serve() accepts a
 * connection, handle() reads its request, picks a reply, records the request and answers, and the
 * connection is closed before the next is accepted. The routes, the recorded requests, the
 * accepted count and the stop flag are shared with the test's thread under one mutex. The socket
 * loops poll in short steps and ask shouldStop() between them, which is how stop() and the
 * deadline take effect.
 */
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "support/Trim.h"

namespace ge::test {

namespace {

// The longest single wait in poll, and so roughly how late a waiting loop notices a stop.
constexpr int kStepMs = 20;
// Bounds the bytes gathered for a request still incomplete, head and body together.
constexpr size_t kMaxRequestBytes = 1 << 20;

// A TCP socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
int bindLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below then reads the chosen port back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// send may take just part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* reasonFor(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

std::string ReceivedRequest::header(const std::string& name, bool* found) const {
    if (found) *found = false;
    for (const std::string& line : headers) {
        size_t colon = line.find(':');
        // The colon must stand right after the name, so "Content" does not match "Content-Length:
        // 5". A line without a colon does not match either.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
            if (found) *found = true;
            return trim(line.substr(colon + 1));
        }
    }
    return std::string();
}

// Without a "?" find gives npos, and substr then takes the whole path.
std::string ReceivedRequest::pathOnly() const { return path.substr(0, path.find('?')); }

std::string ReceivedRequest::query() const {
    const size_t mark = path.find('?');
    return mark == std::string::npos ? std::string() : path.substr(mark + 1);
}

TestHttpServer::TestHttpServer(int maxConnections, std::chrono::milliseconds lifetime)
    : _deadline(std::chrono::steady_clock::now() + lifetime) {
    _listenFd = bindLoopback(&_port);
    if (_listenFd < 0) return;
    if (listen(_listenFd, 128) != 0) {
        close(_listenFd);
        _listenFd = -1;
        return;
    }
    // Started last, once the socket listens and the members the thread uses are constructed.
    _thread = std::thread(&TestHttpServer::serve, this, maxConnections);
}

TestHttpServer::~TestHttpServer() { stop(); }

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void TestHttpServer::route(const std::string& path, const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _routes[path] = reply;
}

void TestHttpServer::route(const std::string& path, ReplyHandler handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handlers[path] = std::move(handler);
}

int TestHttpServer::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _accepted;
}

std::vector<ReceivedRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

// Counts all requests recorded since the start, not those that arrive during the wait.
bool TestHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

// May be called again, since a joined thread is no longer joinable. A handler must not call it: it
// runs on the very thread being joined.
void TestHttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopRequested = true;
    }
    if (_thread.joinable()) _thread.join();
}

bool TestHttpServer::shouldStop() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _stopRequested || std::chrono::steady_clock::now() >= _deadline;
}

bool TestHttpServer::pause(int fd, int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (shouldStop()) return false;
        // A client that gave up is not kept waiting for.
        pollfd ready{fd, POLLRDHUP, 0};
        // Polls for the hang-up alone, so request bytes still arriving do not end the pause.
        if (poll(&ready, 1, kStepMs) > 0) return false;
    }
    return !shouldStop();
}

// Connections count towards the maximum once accepted, even if their request turns out unreadable;
// an idle poll or a failed accept does not count.
void TestHttpServer::serve(int maxConnections) {
    for (int served = 0; served < maxConnections && !shouldStop();) {
        pollfd ready{_listenFd, POLLIN, 0};
        if (poll(&ready, 1, kStepMs) <= 0) continue;
        int fd = accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++served;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_accepted;
        }
        handle(fd);
        close(fd);
    }
    // From here on connections are refused.
    close(_listenFd);
}

// Reads the request line, the header lines and a body of Content-Length.
bool TestHttpServer::readRequest(int fd, ReceivedRequest* request) {
    std::string data;
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    bool continueSent = false;
    for (;;) {
        // The head is parsed once, when its blank line has arrived; later turns just wait for the
        // body.
        if (headEnd == std::string::npos &&
            (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t lineEnd = data.find("\r\n");
            std::string line = data.substr(0, lineEnd);
            size_t space1 = line.find(' ');
            size_t space2 = line.find(' ', space1 + 1);
            if (space1 == std::string::npos || space2 == std::string::npos) return false;
            request->method = line.substr(0, space1);
            request->path = line.substr(space1 + 1, space2 - space1 - 1);
            // The last header line ends at headEnd itself, which puts at two past it and ends the
            // loop.
            for (size_t at = lineEnd + 2; at < headEnd;) {
                size_t next = data.find("\r\n", at);
                request->headers.push_back(data.substr(at, next - at));
                at = next + 2;
            }
            // A missing or non-numeric header gives 0, so the request is complete without a body.
            bodyLength = std::strtoul(request->header("Content-Length").c_str(), nullptr, 10);
            // Moves past the blank line's four bytes, to where the body starts.
            headEnd += 4;
        }
        if (headEnd != std::string::npos) {
            if (data.size() >= headEnd + bodyLength) {
                request->body = data.substr(headEnd, bodyLength);
                return true;
            }
            // A client that sent this header may hold its body back until told to continue; the
            // flag keeps the answer from being repeated.
            if (!continueSent &&
                strcasecmp(request->header("Expect").c_str(), "100-continue") == 0) {
                continueSent = sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
        if (data.size() > kMaxRequestBytes || shouldStop()) return false;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kStepMs) <= 0) continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
}

void TestHttpServer::handle(int fd) {
    ReceivedRequest request;
    if (!readRequest(fd, &request)) return;
    ScriptedReply reply;
    ReplyHandler handler;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _routes.find(request.path);
        auto handled = _handlers.find(request.pathOnly());
        // A scripted reply for the full target wins over a handler: for "/a?x=1" the route
        // "/a?x=1" is tried before the handler of "/a".
        if (found != _routes.end()) {
            reply = found->second;
        } else if (handled != _handlers.end()) {
            handler = handled->second;
        } else {
            reply.status = 404;
            reply.body = "no route for " + request.path;
        }
        _requests.push_back(request);
    }
    // Outside the lock: a handler may ask the server about earlier requests.
    if (handler) reply = handler(request);
    // Waiters are woken after the handler returned, though the request was recorded before it ran.
    _changed.notify_all();

    if (reply.delayMs > 0 && !pause(fd, reply.delayMs)) return;
    if (!reply.silent) {
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
        if (!reply.noLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const std::string& line : reply.headers) head += line + "\r\n";
        head += "\r\n";
        std::string body =
            reply.closeMidBody ? reply.body.substr(0, reply.body.size() / 2) : reply.body;
        if (!sendAll(fd, head + body)) return;
        // Ends the sending side, which marks the end of a body without a length, while the loop
        // below still reads what the client sends.
        shutdown(fd, SHUT_WR);
    }
    // Until the client hangs up (a silent reply: until it gives up).
    char buffer[4096];
    while (!shouldStop()) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kStepMs) <= 0) continue;
        if (recv(fd, buffer, sizeof(buffer), 0) <= 0) return;
    }
}

// If binding fails, the port stays 0 and the destructor has nothing to close.
RefusingPort::RefusingPort() { _fd = bindLoopback(&_port); }

RefusingPort::~RefusingPort() {
    if (_fd >= 0) close(_fd);
}

}  // namespace ge::test
