#pragma once
// Receives the answer of a sign-in page that the browser brings back: listens
// on 127.0.0.1 at the redirect port, answers the browser's request for the
// redirect path with a short page that says to return to the game, and hands
// the whole address (with the answer in its query) to the main thread, where
// the sign-in tells the real answer from anything else. Other paths get
// "404". The listener runs until it is stopped or its time limit passes (then
// the time-out handler runs on the main thread); its handlers never run after
// stop() or destruction.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ge {
class Scheduler;
}

class LoopbackRedirect {
public:
    using AnswerHandler = std::function<void(const std::string& url)>;
    using TimeoutHandler = std::function<void()>;

    // The path of the redirect address.
    static constexpr const char* PATH = "/sign-in";

    LoopbackRedirect() = default;
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    // Starts listening on the port (0: any free one), replacing an earlier
    // listener; false (logged) when the port cannot be had. Main thread.
    bool start(int port, int timeoutSeconds, AnswerHandler onAnswer, TimeoutHandler onTimeout);
    // Stops listening and drops whatever the listener had not delivered yet.
    void stop();

    bool isListening() const { return _thread.joinable(); }
    // "http://127.0.0.1:<port>/sign-in"
    std::string redirectUri() const;

private:
    // What the main thread's deliveries reach while the listener is wanted.
    struct Handlers {
        AnswerHandler onAnswer;
        TimeoutHandler onTimeout;
    };

    void serve(int listenFd, int timeoutSeconds, std::weak_ptr<Handlers> handlers);
    // Reads one request; true when it was for the redirect path (address in `url`).
    bool answer(int fd, std::string* url) const;

    int _port = 0;
    std::thread _thread;
    std::atomic<bool> _stopping{false};
    std::shared_ptr<Handlers> _handlers;
    ge::Scheduler* _scheduler = nullptr;  // retained while the thread runs
};
