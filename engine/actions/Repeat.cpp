/*
 * Runs an inner action several times or endlessly. Repeat maps its own progress onto repetitions:
 * _nextDt marks where the current one ends, _total counts the finished ones, and update closes and
 * restarts the inner action at each mark it passes. RepeatForever leaves progress aside and drives
 * the inner action by time through step, so its own update is empty.
 */
#include "actions/Repeat.h"

#include <cmath>

#include "actions/ActionInstant.h"
#include "base/Log.h"

namespace ge {

// ---- Repeat --------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log("Repeat::create: the action is null; no repeat made");
        return nullptr;
    }
    auto* repeat = new Repeat();
    repeat->initWithAction(action, times);
    repeat->autorelease();
    return repeat;
}

// An instant inner action runs exactly `times` times too: all of them in the
// update that first moves past progress 0.
bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    initWithDuration(static_cast<float>(times) * action->getDuration());
    _times = times;
    // Retained before the old action is released, so that initialising again with the same action
    // cannot free it.
    action->retain();
    if (_innerAction) _innerAction->release();
    _innerAction = action;
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat::~Repeat() {
    if (_innerAction) _innerAction->release();
}

Repeat* Repeat::clone() const { return create(_innerAction->clone(), _times); }

Repeat* Repeat::reverse() const { return create(_innerAction->reverse(), _times); }

bool Repeat::isDone() const { return _total == _times; }

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // The first repetition ends here: for four repetitions of 2 seconds, 2 / 8 = 0.25.
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (t < _nextDt) {
        // With 4 repetitions, t 0.3 lies in the second one, and fmod(1.2, 1) gives 0.2 as its
        // progress.
        _innerAction->update(std::fmod(static_cast<float>(_times) * t, 1.0f));
        return;
    }

    // The share of the whole run that one repetition takes.
    const float slice = _innerAction->getDuration() / _duration;
    // The last repetition completed here is not restarted: a restart would
    // apply a relative change (a move, a turn) once more at the final update.
    bool finishedHere = false;
    // One long step can cross several marks. With 4 repetitions, going from 0 to 0.6 passes 0.25
    // and 0.5, so two are completed here and the third is then updated below with (0.6 - 0.5) /
    // 0.25 = 0.4.
    while (t > _nextDt && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        if (_total == _times) {
            finishedHere = true;
            break;
        }
        _innerAction->startWithTarget(_target);
        // Computed from the count instead of adding slice each time, so rounding errors do not
        // pile up.
        _nextDt = slice * static_cast<float>(_total + 1);
    }

    // At t 1 the last mark normally equals t, and the loop needs t to be past it, so the final
    // repetition is counted here; isDone depends on that count.
    if (t >= 1.0f && _total < _times) ++_total;

    // The loop has already run an instant action; going on would run it once more.
    if (_actionInstant) return;

    if (_total == _times) {
        // When the loop completed the last repetition it also stopped it, so only the other case
        // still needs the final update and stop.
        if (!finishedHere) {
            _innerAction->update(1.0f);
            _innerAction->stop();
        }
    } else if (slice > 0.0f) {
        // The inner action's own progress within the current repetition.
        _innerAction->update((t - (_nextDt - slice)) / slice);
    } else {
        _innerAction->update(1.0f);
    }
}

// ---- RepeatForever -------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever::create: the action is null; nothing made");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->_innerAction = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (_innerAction) _innerAction->release();
}

RepeatForever* RepeatForever::clone() const { return create(_innerAction->clone()); }

RepeatForever* RepeatForever::reverse() const { return create(_innerAction->reverse()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;

    const float innerDuration = _innerAction->getDuration();
    float diff = _innerAction->getElapsed() - innerDuration;
    // A long step can overrun by several whole runs, and only the remainder is carried over: with
    // an inner duration of 2 and 7 elapsed, diff goes from 5 to 1.
    if (diff > innerDuration) diff = std::fmod(diff, innerDuration);
    _innerAction->startWithTarget(_target);
    _innerAction->step(0.0f);
    _innerAction->step(diff);
}

void RepeatForever::update(float) {}

}  // namespace ge
