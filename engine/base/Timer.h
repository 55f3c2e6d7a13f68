#pragma once
// Timers of the scheduler: fire after an interval, a delay or a number of
// repeats, and call a member function or a function object of their target.
#include <functional>
#include <string>

#include "base/Ref.h"

namespace ge {

class Scheduler;

// A member function of a target that takes the elapsed time.
using SEL_SCHEDULE = void (Ref::*)(float);
#define GE_SCHEDULE_SELECTOR(method) static_cast<ge::SEL_SCHEDULE>(&method)

// A function object that takes the elapsed time (or the time step).
using SchedulerFunc = std::function<void(float)>;

class Timer : public Ref {
public:
    // One step of the timer (see Scheduler::update).
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    float getElapsed() const { return _elapsed; }
    unsigned int getRepeat() const { return _repeat; }
    float getDelay() const { return _delay; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

    // Calls the target.
    virtual void trigger() = 0;
    // Removes this timer from its scheduler.
    virtual void cancel() = 0;

protected:
    Timer() = default;
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
};

class TimerTargetSelector : public Timer {
public:
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger() override;
    void cancel() override;

private:
    Ref* _target = nullptr;  // not retained
    SEL_SCHEDULE _selector = nullptr;
};

class TimerTargetCallback : public Timer {
public:
    bool initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const SchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }

    void trigger() override;
    void cancel() override;

private:
    void* _target = nullptr;  // not retained
    SchedulerFunc _callback;
    std::string _key;
};

}  // namespace ge
