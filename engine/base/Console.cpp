/*
 * Queues log text under a mutex while forwarding is on.
 */
#include "base/Console.h"

#include <utility>

namespace ge {

Console::Console(std::string writablePath) : _writablePath(std::move(writablePath)) {}

Console::~Console() {
    if (_running) {
        // Set before the join, which blocks until the thread function returns.
        _endThread = true;
        if (_thread.joinable()) _thread.join();
    }
}

void Console::log(const char* text) {
    if (!_sendDebugStrings) return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.push_back(text);
}

}  // namespace ge
