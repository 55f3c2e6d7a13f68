#include "base/Timer.h"

#include "base/Scheduler.h"

namespace ge {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float dt) {
    if (_elapsed == -1.0f) {
        // The step in which the timer was scheduled does not count.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;
    if (_runForever && !_useDelay) {
        if (_elapsed >= _interval) {
            trigger();
            _elapsed = 0.0f;
        }
        return;
    }
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            _elapsed -= _delay;
            _timesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger();
        _elapsed = 0.0f;
        _timesExecuted += 1;
    }
    if (!_runForever && _timesExecuted > _repeat) cancel();
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger() {
    if (_target && _selector) (_target->*_selector)(_elapsed);
}

// Removes this very timer: when its call unscheduled it and scheduled the same
// selector again, the new timer stays.
void TimerTargetSelector::cancel() { _scheduler->unscheduleTimer(_target, this); }

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback,
                                           void* target, const std::string& key, float seconds,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger() {
    if (_callback) _callback(_elapsed);
}

// As for the selector form: a timer scheduled again under the same key by this
// timer's own call is not the one cancelled.
void TimerTargetCallback::cancel() { _scheduler->unscheduleTimer(_target, this); }

}  // namespace ge
