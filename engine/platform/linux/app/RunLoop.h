#pragma once
// The main thread's run loop: each turn runs the tasks that any thread posted,
// fires the timers that are due and handles platform events, waiting for
// them only until the next timer falls due. Its time is ge::Clock's, so a
// test that installs a manual clock decides when timers fire.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace ge {

// Something the run loop fires at times of its own choosing (the display link).
class RunLoopTimer {
public:
    virtual ~RunLoopTimer() = default;
    // The next time to fire, in microseconds of the clock.
    virtual int64_t nextFireTime() const = 0;
    // Called once that time has come, with the loop's reading of the clock.
    // The timer may remove or delete itself from here.
    virtual void fire(int64_t now) = 0;
    // The loop is going away with the timer still in it.
    virtual void detachedFromRunLoop() {}
};

// Where platform events come from.
class RunLoopEventSource {
public:
    virtual ~RunLoopEventSource() = default;
    // Handles the pending events; when there are none, waits up to
    // timeoutMs (negative: no limit) for one.
    virtual void waitAndHandle(int timeoutMs) = 0;
    // Ends a wait early; any thread.
    virtual void wake() = 0;
};

class RunLoop {
public:
    // The main thread's loop, made on first use.
    static RunLoop* main();
    static void destroyMain();
    // Whether the main loop exists now (without making it).
    static bool mainExists();
    // Posts the task to the main loop from any thread, even while the main
    // thread makes or destroys it.
    static void postToMain(std::function<void()> task);

    // The clock in microseconds; the last good reading when it fails.
    static int64_t now();

    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void addTimer(RunLoopTimer* timer);
    void removeTimer(RunLoopTimer* timer);
    bool containsTimer(const RunLoopTimer* timer) const;
    size_t timerCount() const { return _timers.size(); }
    // The earliest fire time of the timers; false when there are none.
    bool nextFireTime(int64_t& out) const;

    // Runs the task on the main thread in the next turn; any thread.
    void post(std::function<void()> task);

    // Not owned; null: the loop only waits for posted tasks and timers.
    void setEventSource(RunLoopEventSource* source) { _source = source; }

    // One turn. maxWaitUs bounds the wait for events: 0 never waits,
    // negative waits until an event, a posted task or the next timer.
    void runOnce(int64_t maxWaitUs);
    // Turns until stop() is called.
    void run();
    void stop() { _stopped = true; }
    bool isStopped() const { return _stopped; }

private:
    bool runPostedTasks();
    void fireDueTimers();
    void wait(int64_t maxWaitUs);

    std::vector<RunLoopTimer*> _timers;
    RunLoopEventSource* _source = nullptr;
    bool _stopped = false;

    std::mutex _mutex;
    std::condition_variable _posted;
    std::vector<std::function<void()>> _tasks;
};

}  // namespace ge
