#include "desktop/LoopbackRedirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "director/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

namespace {

// Limits each poll, and so how long the thread takes to notice _stopping while it waits.
constexpr int kStepMs = 50;
constexpr int kReadLimitMs = 3000;
constexpr size_t kMaxRequestBytes = 16 * 1024;

const char* const kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quorvel Varn</title></head>"
    "<body><p>Sign-in finished. You can close this page and return to Quorvel Varn.</p></body></html>";

// A listening TCP socket on 127.0.0.1; -1 (errno set) on failure.
int listenLoopback(int port, int* boundPort) {
    // Non-blocking, so that accept4 returns at once if a client has gone between poll and accept.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system picks a free port, and getsockname below finds out which.
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // close may change errno, which start reads for its log line.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    *boundPort = ntohs(address.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a connection closed by the browser into an error return instead of a
        // SIGPIPE, which would end the process by default.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void reply(int fd, const char* status, const std::string& body) {
    sendAll(fd, std::string("HTTP/1.1 ") + status +
                    "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace

LoopbackRedirect::~LoopbackRedirect() { stop(); }

std::string LoopbackRedirect::redirectUri() const {
    return "http://127.0.0.1:" + std::to_string(_port) + PATH;
}

bool LoopbackRedirect::start(int port, int timeoutSeconds, AnswerHandler onAnswer, TimeoutHandler onTimeout) {
    // Ends an earlier run first; assigning to a std::thread that is still joinable would terminate
    // the program.
    stop();
    int bound = 0;
    const int fd = listenLoopback(port, &bound);
    if (fd < 0) {
        ge::log("Sign-in: cannot listen on 127.0.0.1:%d for the answer: %s", port, std::strerror(errno));
        return false;
    }
    // Set before the thread starts, because answer reads _port there.
    _port = bound;
    _handlers = std::make_shared<Handlers>(Handlers{std::move(onAnswer), std::move(onTimeout)});
    _scheduler = ge::Director::getInstance()->getScheduler();
    // Held until stop has joined the thread, which uses the scheduler through a plain pointer.
    _scheduler->retain();
    _stopping = false;
    // From here on the thread owns fd, and serve closes it.
    _thread = std::thread(&LoopbackRedirect::serve, this, fd, timeoutSeconds, std::weak_ptr<Handlers>(_handlers));
    return true;
}

void LoopbackRedirect::stop() {
    // Deliveries already queued find no handlers.
    _handlers.reset();
    if (_thread.joinable()) {
        _stopping = true;
        _thread.join();
    }
    if (_scheduler) {
        _scheduler->release();
        _scheduler = nullptr;
    }
}

void LoopbackRedirect::serve(int listenFd, int timeoutSeconds, std::weak_ptr<Handlers> handlers) {
    // The steady clock keeps the deadline right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    ge::Scheduler* scheduler = _scheduler;
    // Every request for the redirect path is handed on: the main thread tells
    // the real answer (its "state") from anything else and then stops this.
    while (!_stopping && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{listenFd, POLLIN, 0};
        if (::poll(&ready, 1, kStepMs) <= 0) continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string url;
        const bool answered = answer(fd, &url);
        ::close(fd);
        if (answered) {
            scheduler->performFunctionInMainThread([handlers, url] {
                // The locked pointer keeps the handlers alive during the call, even if onAnswer
                // itself calls stop.
                if (auto live = handlers.lock(); live && live->onAnswer) live->onAnswer(url);
            });
        }
    }
    ::close(listenFd);
    // The timeout is reported only when the deadline ended the loop, not after stop.
    if (!_stopping) {
        scheduler->performFunctionInMainThread([handlers] {
            if (auto live = handlers.lock(); live && live->onTimeout) live->onTimeout();
        });
    }
}

bool LoopbackRedirect::answer(int fd, std::string* url) const {
    // The request line and headers; the body, if any, is not needed.
    std::string data;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
    // A request can arrive in pieces, so reading goes on until the blank line after the headers,
    // within limits on size and time.
    while (data.find("\r\n\r\n") == std::string::npos && data.size() < kMaxRequestBytes && !_stopping &&
           std::chrono::steady_clock::now() < until) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kStepMs) <= 0) continue;
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    // Only the first line is needed, so a request cut off by a limit after that line is still
    // handled.
    const size_t lineEnd = data.find("\r\n");
    if (lineEnd == std::string::npos) return false;
    const std::string line = data.substr(0, lineEnd);
    const size_t space1 = line.find(' ');
    // In "GET /x?code=a HTTP/1.1" the spaces are at 3 and 13, so the target is the 9 characters
    // from 4, "/x?code=a". Without a first space the search restarts at 0 and finds none either.
    const size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) {
        reply(fd, "400 Bad Request", std::string());
        return false;
    }
    const std::string method = line.substr(0, space1);
    const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
    // Only the part before "?" must equal PATH; with no "?" the whole target is compared. Other
    // requests, such as a browser's for the page icon, get a 404 and are not handed on.
    if (method != "GET" || target.substr(0, target.find('?')) != PATH) {
        reply(fd, "404 Not Found", std::string());
        return false;
    }
    reply(fd, "200 OK", kPage);
    *url = "http://127.0.0.1:" + std::to_string(_port) + target;
    return true;
}
