/*
 * Drives a thread in turns: a turn runs the posted tasks, then the due timers, then waits for
 * whatever comes first of an event, a task or the next fire time. Tasks cross threads under
 * _mutex, while the timer list has no lock, so timers are added and removed on the loop's own
 * thread. The main loop's pointer has its own mutex, held for lookups and posts.
 */
#include "platform/linux/app/RunLoop.h"

#include <algorithm>
#include <chrono>

#include "base/Clock.h"

namespace ge {

namespace {
// Guards the main loop's pointer: other threads post to it while the main
// thread may make or destroy it.
std::mutex s_mainMutex;
RunLoop* s_mainLoop = nullptr;
int64_t s_lastReading = 0;

// The main loop, made on first use; s_mainMutex must be held.
RunLoop* mainLoopLocked() {
    if (!s_mainLoop) s_mainLoop = new RunLoop();
    return s_mainLoop;
}
}  // namespace

RunLoop* RunLoop::main() {
    std::lock_guard<std::mutex> lock(s_mainMutex);
    return mainLoopLocked();
}

void RunLoop::destroyMain() {
    RunLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_mainMutex);
        loop = s_mainLoop;
        s_mainLoop = nullptr;
    }
    // Deleted with the mutex released: the destructor calls each timer's detachedFromRunLoop, and
    // one that asked for main() or mainExists() there would lock the same mutex twice.
    delete loop;
}

bool RunLoop::mainExists() {
    std::lock_guard<std::mutex> lock(s_mainMutex);
    return s_mainLoop != nullptr;
}

void RunLoop::postToMain(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(s_mainMutex);
    // Posting under the mutex keeps destroyMain from deleting the loop between the lookup and the
    // post. The source's wake() runs under it too, so it must not call main().
    mainLoopLocked()->post(std::move(task));
}

int64_t RunLoop::now() {
    ClockTime time;
    if (Clock::now(time)) {
        s_lastReading = static_cast<int64_t>(time.seconds) * 1000000 + time.microseconds;
    }
    return s_lastReading;
}

RunLoop::~RunLoop() {
    const std::vector<RunLoopTimer*> timers = _timers;
    _timers.clear();
    for (RunLoopTimer* timer : timers) timer->detachedFromRunLoop();
}

void RunLoop::addTimer(RunLoopTimer* timer) {
    if (timer && !containsTimer(timer)) _timers.push_back(timer);
}

void RunLoop::removeTimer(RunLoopTimer* timer) {
    _timers.erase(std::remove(_timers.begin(), _timers.end(), timer), _timers.end());
}

bool RunLoop::containsTimer(const RunLoopTimer* timer) const {
    return std::find(_timers.begin(), _timers.end(), timer) != _timers.end();
}

bool RunLoop::nextFireTime(int64_t& out) const {
    if (_timers.empty()) return false;
    out = _timers.front()->nextFireTime();
    for (const RunLoopTimer* timer : _timers) out = std::min(out, timer->nextFireTime());
    return true;
}

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _posted.notify_one();
    if (_source) _source->wake();
}

bool RunLoop::runPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapped out so the tasks run unlocked and may post; what they post runs next turn, and
        // wait() does not block while it is pending.
        tasks.swap(_tasks);
    }
    for (auto& task : tasks) task();
    return !tasks.empty();
}

void RunLoop::fireDueTimers() {
    const int64_t time = now();
    // A timer may add or remove timers while it fires.
    const std::vector<RunLoopTimer*> timers = _timers;
    for (RunLoopTimer* timer : timers) {
        // The membership test comes first because an earlier timer may have deleted this one,
        // leaving a dangling pointer in the copy.
        if (containsTimer(timer) && timer->nextFireTime() <= time) timer->fire(time);
    }
}

void RunLoop::wait(int64_t maxWaitUs) {
    int64_t waitUs = maxWaitUs;
    int64_t deadline = 0;
    if (nextFireTime(deadline)) {
        const int64_t untilTimer = std::max<int64_t>(0, deadline - now());
        waitUs = waitUs < 0 ? untilTimer : std::min(waitUs, untilTimer);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_tasks.empty()) waitUs = 0;
    }
    if (_source) {
        // Rounded up, so that a timer is never woken for too early.
        const int timeoutMs = waitUs < 0 ? -1 : static_cast<int>((waitUs + 999) / 1000);
        // A timer 16667 microseconds away gives 17 ms; an overdue one gives 0, which only handles
        // what is pending.
        _source->waitAndHandle(timeoutMs);
        return;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    auto ready = [this] { return !_tasks.empty(); };
    if (waitUs < 0) {
        _posted.wait(lock, ready);
    } else if (waitUs > 0) {
        _posted.wait_for(lock, std::chrono::microseconds(waitUs), ready);
    }
}

void RunLoop::runOnce(int64_t maxWaitUs) {
    runPostedTasks();
    fireDueTimers();
    wait(maxWaitUs);
}

void RunLoop::run() {
    // Clears an earlier stop(), so a loop can be run again.
    _stopped = false;
    while (!_stopped) runOnce(-1);
}

}  // namespace ge
