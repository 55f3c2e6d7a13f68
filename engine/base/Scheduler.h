#pragma once
// Calls code on the main thread as time passes: per-frame callbacks ordered by
// priority, timers by target and key (or selector), and the functions that
// other threads hand to the main thread. Targets are identified by pointer and
// are not retained: every target is unscheduled before it is destroyed.
#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Timer.h"

namespace ge {

struct SchedulerListEntry;
struct SchedulerUpdateIndex;
struct SchedulerTimerElement;

class Scheduler : public Ref {
public:
    // The priority of the engine's own per-frame work (the action manager).
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // A repeat count meaning "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: per-frame callbacks, timers, then the functions queued by
    // other threads. Called by the director once per drawn, unpaused frame.
    void update(float dt);

    // Per-frame callbacks. A target has at most one entry; entries run by
    // ascending priority, equal priorities in the order they were added.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Timers by key. Scheduling a key the target already has only changes
    // that timer's interval.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);

    // Timers by member function of the target.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);

    // Targets.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    void unscheduleAllForTarget(void* target);
    // Removes every timer and the per-frame entries of at least minPriority.
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll();

    // Queues a function for the main thread; it runs at the end of the next
    // scheduler update. The one operation any thread may call.
    void performFunctionInMainThread(const std::function<void()>& function);

private:
    friend class TimerTargetSelector;
    friend class TimerTargetCallback;

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    SchedulerTimerElement* findTimerElement(void* target) const;
    SchedulerTimerElement* addTimer(void* target, bool paused, Timer* timer);
    // Removes exactly this timer of the target, if it is still scheduled.
    void unscheduleTimer(void* target, Timer* timer);
    void removeTimerElement(SchedulerTimerElement* element);
    // Every timer of the target; its per-frame entry stays.
    void unscheduleTimersForTarget(void* target);
    // A new entry in the list, after those of a lower or equal priority, and
    // its index.
    void insertIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target,
                  int priority, bool paused);
    SchedulerUpdateIndex* findUpdateIndex(void* target) const;
    // Pauses or resumes both the timers and the per-frame entry of the target.
    void setTargetPaused(void* target, bool paused);
    void removeUpdateEntry(SchedulerUpdateIndex* index);
    void runListEntries(SchedulerListEntry* list, float dt);
    void runQueuedFunctions();

    float _timeScale = 1.0f;

    SchedulerListEntry* _updatesNegList = nullptr;
    SchedulerListEntry* _updates0List = nullptr;
    SchedulerListEntry* _updatesPosList = nullptr;
    SchedulerUpdateIndex* _hashForUpdates = nullptr;

    SchedulerTimerElement* _hashForTimers = nullptr;
    SchedulerTimerElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;

    bool _updateHashLocked = false;
    // The per-frame entry whose callback is running; a new callback given to
    // it meanwhile is kept aside until the call returns.
    SchedulerListEntry* _runningEntry = nullptr;

    std::vector<std::function<void()>> _functionsToPerform;
    std::atomic<std::size_t> _functionsQueued{0};
    std::mutex _performMutex;
};

}  // namespace ge
