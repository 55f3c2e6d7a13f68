/*
 * Runs one frame of timed work per update: per-frame entries from three lists (negative, zero and
 * positive priority), then the timers of each target, then the functions queued by other threads.
 * Two hash tables keyed by target pointer lead to a target's list entry and to its timers.
 * Callbacks may unschedule things while update walks these structures, so removal is delayed:
 * per-frame entries are marked and freed after the walk, while a running timer and the target
 * being visited are kept until update has moved past them. Only the function queue is guarded by a
 * mutex.
 */
#include "base/Scheduler.h"

#include <cstdlib>
#include <utility>

#include "base/Log.h"
#include "base/ObjectArray.h"

// Running out of memory inside a hash table ends the process.
#define uthash_fatal(msg) std::exit(-1)
#include <uthash.h>
#include <utlist.h>

namespace ge {

// One per-frame callback, linked into the list of its priority's sign.
struct SchedulerListEntry {
    SchedulerListEntry* prev = nullptr;
    SchedulerListEntry* next = nullptr;
    SchedulerFunc callback;
    // A callback given while the entry's own call runs; it takes over after.
    SchedulerFunc pendingCallback;
    bool hasPendingCallback = false;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// The per-frame index: target -> its entry and the list that holds it.
struct SchedulerUpdateIndex {
    // The address of the scheduler's head pointer, not the head itself, because deleting the first
    // entry has to change that pointer.
    SchedulerListEntry** list = nullptr;
    SchedulerListEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

// The timers of one target.
struct SchedulerTimerElement {
    ObjectArray* timers = nullptr;
    void* target = nullptr;
    // Signed, because removing the running timer at index 0 steps this to -1 before the loop's
    // increment brings it back to 0.
    std::ptrdiff_t timerIndex = 0;
    Timer* currentTimer = nullptr;
    // True while an extra reference to currentTimer is held; update gives it back once, after the
    // timer's call.
    bool currentTimerSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {
constexpr std::ptrdiff_t kTimerArrayCapacity = 10;
constexpr std::size_t kQueueCapacity = 30;

template <class T>
T* timerAs(Ref* object) {
    // Key timers and selector timers of a target share one array, so the cast also filters: a
    // timer of the other kind gives null and is passed over.
    return dynamic_cast<T*>(object);
}

// The first timer of the element that is a T and matches, or null.
template <class T, class Match>
T* findTimer(const SchedulerTimerElement* element, Match matches) {
    for (std::ptrdiff_t i = 0; element && element->timers && i < element->timers->num; ++i) {
        auto* timer = timerAs<T>(element->timers->arr[i]);
        if (timer && matches(timer)) return timer;
    }
    return nullptr;
}
}  // namespace

Scheduler::Scheduler() { _functionsToPerform.reserve(kQueueCapacity); }

Scheduler::~Scheduler() { unscheduleAll(); }

// ---- timers --------------------------------------------------------------

SchedulerTimerElement* Scheduler::findTimerElement(void* target) const {
    SchedulerTimerElement* element = nullptr;
    // The key is the pointer's own bytes, hence the address of the parameter. No match leaves
    // element null.
    HASH_FIND_PTR(_hashForTimers, &target, element);
    return element;
}

SchedulerTimerElement* Scheduler::addTimer(void* target, bool paused, Timer* timer) {
    SchedulerTimerElement* element = findTimerElement(target);
    bool created = false;
    // The paused argument counts only when the element is created. A later timer follows the state
    // the target already has: added with paused false to a paused target, it does not run until
    // resumeTarget.
    if (!element) {
        element = new SchedulerTimerElement();
        element->target = target;
        element->paused = paused;
        // Here target names the key field of the element, not the parameter. uthash does not
        // reject duplicate keys, so the lookup above is what keeps one element per target.
        HASH_ADD_PTR(_hashForTimers, target, element);
        created = true;
    }
    if (!element->timers) element->timers = ObjectArray::create(kTimerArrayCapacity);
    if (!element->timers || !element->timers->append(timer)) {
        log("Scheduler: out of memory, timer not scheduled");
        if (created) removeTimerElement(element);
        return nullptr;
    }
    return element;
}

void Scheduler::removeTimerElement(SchedulerTimerElement* element) {
    ObjectArray::destroy(&element->timers);
    HASH_DEL(_hashForTimers, element);
    delete element;
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    if (!target || key.empty()) {
        log("Scheduler::schedule: a timer needs a target and a key");
        return;
    }
    if (auto* existing = findTimer<TimerTargetCallback>(
            findTimerElement(target), [&](TimerTargetCallback* t) { return t->getKey() == key; })) {
        // The callback, repeat, delay and paused arguments are dropped here; to replace the
        // callback, unschedule the key first.
        existing->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    addTimer(target, paused, timer);
    timer->release();
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused) {
    if (!target || !selector) {
        log("Scheduler::schedule: a timer needs a target and a selector");
        return;
    }
    if (auto* existing = findTimer<TimerTargetSelector>(
            findTimerElement(target), [&](TimerTargetSelector* t) { return t->getSelector() == selector; })) {
        existing->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    addTimer(target, paused, timer);
    timer->release();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::unscheduleTimer(void* target, Timer* timer) {
    SchedulerTimerElement* element = target ? findTimerElement(target) : nullptr;
    if (!element || !element->timers) return;
    std::ptrdiff_t index = element->timers->indexOf(timer);
    if (index < 0) return;
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        // Kept alive until its own call returns.
        timer->retain();
        element->currentTimerSalvaged = true;
    }
    element->timers->removeAt(index, true);
    // Timers behind the removed one slide down, so the running index follows. Removing index 0
    // while index 2 runs gives 1, and the loop's increment then reaches 2, where the timer from
    // index 3 now sits; without this step it would miss the frame.
    if (element->timerIndex >= index) element->timerIndex--;
    if (element->timers->num == 0) {
        // update still reads this element's link to the next target, so the element being visited
        // is only flagged here and removed there.
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) return;
    if (auto* timer = findTimer<TimerTargetCallback>(
            findTimerElement(target), [&](TimerTargetCallback* t) { return t->getKey() == key; })) {
        unscheduleTimer(target, timer);
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector) return;
    if (auto* timer = findTimer<TimerTargetSelector>(
            findTimerElement(target), [&](TimerTargetSelector* t) { return t->getSelector() == selector; })) {
        unscheduleTimer(target, timer);
    }
}

void Scheduler::unscheduleTimersForTarget(void* target) {
    SchedulerTimerElement* element = findTimerElement(target);
    if (!element) return;
    if (element->currentTimer && !element->currentTimerSalvaged &&
        element->timers->contains(element->currentTimer)) {
        element->currentTimer->retain();
        element->currentTimerSalvaged = true;
    }
    element->timers->removeAll();
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        removeTimerElement(element);
    }
}

// ---- per-frame entries ---------------------------------------------------

SchedulerUpdateIndex* Scheduler::findUpdateIndex(void* target) const {
    SchedulerUpdateIndex* index = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, index);
    return index;
}

void Scheduler::insertIn(SchedulerListEntry** list, const SchedulerFunc& callback, void* target,
                         int priority, bool paused) {
    auto* entry = new SchedulerListEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    SchedulerListEntry* after = nullptr;
    // The list of priority 0 holds nothing else: a new entry goes last.
    if (priority != 0) {
        SchedulerListEntry* element = nullptr;
        DL_FOREACH(*list, element) {
            // The strict comparison keeps equal priorities in order of arrival: adding 3 to 1, 3,
            // 5 stops at 5 and inserts before it. If no larger priority is found, after stays null
            // and the entry goes last.
            if (priority < element->priority) {
                after = element;
                break;
            }
        }
    }
    if (after) {
        DL_PREPEND_ELEM(*list, after, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    auto* index = new SchedulerUpdateIndex();
    index->list = list;
    index->entry = entry;
    index->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, index);
}

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority,
                                 bool paused) {
    if (!target) {
        log("Scheduler::schedulePerFrame: target is null");
        return;
    }
    // A target unscheduled earlier in the same update still has its entry, so scheduling it again
    // revives that entry by clearing its mark instead of adding a second one.
    if (SchedulerUpdateIndex* index = findUpdateIndex(target)) {
        SchedulerListEntry* entry = index->entry;
        if (entry->priority == priority || _updateHashLocked) {
            // Kept (a priority change asked for during the update is not
            // applied), but with the new callback.
            entry->markedForDeletion = false;
            entry->paused = paused;
            // Assigning to a std::function destroys the closure it holds, which must not happen
            // while that closure executes. runListEntries installs the pending callback after the
            // call.
            if (entry == _runningEntry) {
                entry->pendingCallback = callback;
                entry->hasPendingCallback = true;
            } else {
                entry->callback = callback;
                entry->pendingCallback = nullptr;
                entry->hasPendingCallback = false;
            }
            return;
        }
        unscheduleUpdate(target);
    }
    SchedulerListEntry** list = priority == 0  ? &_updates0List
                                : priority < 0 ? &_updatesNegList
                                               : &_updatesPosList;
    insertIn(list, callback, target, priority, paused);
}

void Scheduler::removeUpdateEntry(SchedulerUpdateIndex* index) {
    // Both links are undone before the memory goes: the list through the stored head pointer, then
    // the hash table, whose handle lives inside index.
    DL_DELETE(*index->list, index->entry);
    delete index->entry;
    HASH_DEL(_hashForUpdates, index);
    delete index;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    SchedulerUpdateIndex* index = findUpdateIndex(target);
    if (!index) return;
    // The list walk may be standing on this entry or have it as its next one, so removal is only a
    // mark until the update's final sweep.
    if (_updateHashLocked) {
        index->entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(index);
    }
}

// ---- targets -------------------------------------------------------------

void Scheduler::setTargetPaused(void* target, bool paused) {
    if (!target) return;
    // A timer that pauses its own target does not stop that target's remaining timers in this
    // frame, because update reads the flag once before running them. A per-frame entry's flag is
    // read at its turn.
    if (SchedulerTimerElement* element = findTimerElement(target)) element->paused = paused;
    if (SchedulerUpdateIndex* index = findUpdateIndex(target)) index->entry->paused = paused;
}

void Scheduler::pauseTarget(void* target) { setTargetPaused(target, true); }

void Scheduler::resumeTarget(void* target) { setTargetPaused(target, false); }

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    unscheduleTimersForTarget(target);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Every timer goes; per-frame entries only from the minimum up, also for
    // targets that have timers.
    SchedulerTimerElement* element = _hashForTimers;
    while (element) {
        auto* next = static_cast<SchedulerTimerElement*>(element->hh.next);
        unscheduleTimersForTarget(element->target);
        element = next;
    }
    SchedulerListEntry* entry = nullptr;
    SchedulerListEntry* tmp = nullptr;
    // Whole lists are skipped by sign: a minimum of 5 leaves the negative and zero lists alone,
    // while -5 clears the zero and positive lists and filters the negative one.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp) { unscheduleUpdate(entry->target); }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
    }
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// ---- the frame -----------------------------------------------------------

void Scheduler::runListEntries(SchedulerListEntry* list, float dt) {
    SchedulerListEntry* entry = nullptr;
    SchedulerListEntry* next = nullptr;
    // The next entry is read before each call; entries are only marked, never
    // freed, while the update runs.
    DL_FOREACH_SAFE(list, entry, next) {
        // Tested at the entry's turn, so a callback can stop a later entry within the same frame.
        // An entry inserted directly after the running one waits for the next update, since next
        // is already fixed.
        if (entry->paused || entry->markedForDeletion) continue;
        SchedulerListEntry* outer = _runningEntry;
        _runningEntry = entry;
        entry->callback(dt);
        _runningEntry = outer;
        if (entry->hasPendingCallback) {
            entry->callback = std::move(entry->pendingCallback);
            entry->pendingCallback = nullptr;
            entry->hasPendingCallback = false;
        }
    }
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // Per-frame callbacks and timers both get the scaled time: at a scale of 0.5, a dt of 0.02
    // becomes 0.01.
    if (_timeScale != 1.0f) dt *= _timeScale;

    runListEntries(_updatesNegList, dt);
    runListEntries(_updates0List, dt);
    runListEntries(_updatesPosList, dt);

    // uthash iterates in insertion order, so a target whose first timer is added by a callback is
    // still reached in this same update.
    for (SchedulerTimerElement* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            // The array may change while its timers run.
            for (element->timerIndex = 0; element->timerIndex < element->timers->num;
                 ++element->timerIndex) {
                element->currentTimer = static_cast<Timer*>(element->timers->arr[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        // Read after the run: other elements may have been removed meanwhile.
        element = static_cast<SchedulerTimerElement*>(element->hh.next);
        // The count is checked again because a callback may clear its target's timers and then
        // schedule a new one; the element then has to stay.
        if (_currentTargetSalvaged && _currentTarget->timers->num == 0) {
            removeTimerElement(_currentTarget);
        }
    }

    // Copies of the heads are enough for this walk: removeUpdateEntry changes the real heads
    // through each index, and next is read before an entry is freed.
    SchedulerListEntry* lists[] = {_updatesNegList, _updates0List, _updatesPosList};
    for (SchedulerListEntry* list : lists) {
        SchedulerListEntry* entry = nullptr;
        SchedulerListEntry* next = nullptr;
        DL_FOREACH_SAFE(list, entry, next) {
            if (!entry->markedForDeletion) continue;
            if (SchedulerUpdateIndex* index = findUpdateIndex(entry->target)) removeUpdateEntry(index);
        }
    }

    _updateHashLocked = false;
    _currentTarget = nullptr;

    // Comes after the lock is lifted, so a queued function that unschedules a target removes its
    // entry at once.
    runQueuedFunctions();
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    _functionsQueued.store(_functionsToPerform.size(), std::memory_order_release);
}

void Scheduler::runQueuedFunctions() {
    // A frame with nothing queued avoids the mutex. A function queued just after this test waits
    // for the next update.
    if (_functionsQueued.load(std::memory_order_acquire) == 0) return;
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // The batch is moved out so that it runs without the mutex held; otherwise a function that
        // queues another would lock a mutex its own thread already owns.
        functions.swap(_functionsToPerform);
        _functionsToPerform.reserve(kQueueCapacity);
        _functionsQueued.store(0, std::memory_order_release);
    }
    // Functions queued from here on wait for the next update.
    for (auto& function : functions) function();
}

}  // namespace ge
