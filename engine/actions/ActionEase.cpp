/*
 * Plays a timed action along a curved progress. The ease runs its own clock through
 * ActionInterval: step works out a linear t, and the update override bends it and hands it to the
 * inner action's update. The inner action's own elapsed time plays no part. initWithAction must
 * come before start, stop or update, which use _inner unchecked.
 */
#include "actions/ActionEase.h"

#include "actions/TweenFunction.h"

namespace ge {

// ---- ActionEase ----------------------------------------------------------

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

// Retains the new action before releasing the old one, so passing the action already held cannot
// destroy it. The duration is read once here; a later setDuration on the inner action does not
// reach the ease.
bool ActionEase::initWithAction(ActionInterval* action) {
    initWithDuration(action->getDuration());
    action->retain();
    if (_inner) _inner->release();
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { _inner->update(t); }

// ---- EaseIn and EaseOut --------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* ease = new EaseIn();
    ease->initWithAction(action);
    ease->_rate = rate;
    ease->autorelease();
    return ease;
}

EaseIn* EaseIn::clone() const { return create(_inner->clone(), _rate); }

// With rate 2, progress 0.5 becomes 0.25; the reverse has rate 0.5 and turns 0.5 into about 0.71.
// When the inner action has no reverse, create gets null and returns null.
ActionEase* EaseIn::reverse() const { return create(_inner->reverse(), 1.0f / _rate); }

void EaseIn::update(float t) { _inner->update(tweenfunc::easeIn(t, _rate)); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* ease = new EaseOut();
    ease->initWithAction(action);
    ease->_rate = rate;
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::clone() const { return create(_inner->clone(), _rate); }

ActionEase* EaseOut::reverse() const { return create(_inner->reverse(), 1.0f / _rate); }

void EaseOut::update(float t) { _inner->update(tweenfunc::easeOut(t, _rate)); }

// ---- EaseBackIn and EaseBackOut ------------------------------------------

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* ease = new EaseBackIn();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

EaseBackIn* EaseBackIn::clone() const { return create(_inner->clone()); }

ActionEase* EaseBackIn::reverse() const { return EaseBackOut::create(_inner->reverse()); }

void EaseBackIn::update(float t) { _inner->update(tweenfunc::backEaseIn(t)); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* ease = new EaseBackOut();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

EaseBackOut* EaseBackOut::clone() const { return create(_inner->clone()); }

ActionEase* EaseBackOut::reverse() const { return EaseBackIn::create(_inner->reverse()); }

void EaseBackOut::update(float t) { _inner->update(tweenfunc::backEaseOut(t)); }

}  // namespace ge
