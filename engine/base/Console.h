#pragma once
// The debug console of the director. It could serve text commands on a
// socket, but in this system it never listens: no socket is opened, no thread
// starts and debug-message forwarding stays off, so Console::log returns at
// once. What it keeps is the state such a console needs.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Console : public Ref {
public:
    // Keeps the file layer's writable path; opens nothing.
    explicit Console(std::string writablePath);
    // Joins the worker thread when it runs (it never does).
    ~Console() override;

    // Queues the text for forwarding when forwarding is on; otherwise nothing.
    void log(const char* text);

    // Whether the worker thread runs.
    bool isRunning() const { return _running; }
    bool isForwardingDebugMessages() const { return _sendDebugStrings; }
    const std::string& getWritablePath() const { return _writablePath; }

private:
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    int _listenfd = -1;
    std::thread _thread;
    bool _running = false;
    bool _endThread = false;
    std::string _writablePath;

    bool _sendDebugStrings = false;
    std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;
};

}  // namespace ge
