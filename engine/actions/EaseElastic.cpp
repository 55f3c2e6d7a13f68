/*
 * Bends the progress with an elastic curve before passing it to the inner action's update. In and
 * Out are each other's reverse: reversing wraps the inner action's reverse in the opposite class
 * and keeps the period, while clone wraps an inner clone in the same class.
 */
#include "actions/EaseElastic.h"

#include "actions/TweenFunction.h"

namespace ge {

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    ActionEase::initWithAction(action);
    // Only an exact 0 is replaced; a negative period is stored as given.
    _period = period == 0.0f ? DEFAULT_PERIOD : period;
    return true;
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* ease = new EaseElasticIn();
    ease->initWithAction(action, period);
    ease->autorelease();
    return ease;
}

EaseElasticIn* EaseElasticIn::clone() const { return create(_inner->clone(), _period); }

ActionEase* EaseElasticIn::reverse() const {
    return EaseElasticOut::create(_inner->reverse(), _period);
}

void EaseElasticIn::update(float t) { _inner->update(tweenfunc::elasticEaseIn(t, _period)); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* ease = new EaseElasticOut();
    ease->initWithAction(action, period);
    ease->autorelease();
    return ease;
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action) {
    return create(action, DEFAULT_PERIOD);
}

EaseElasticOut* EaseElasticOut::clone() const { return create(_inner->clone(), _period); }

ActionEase* EaseElasticOut::reverse() const {
    return EaseElasticIn::create(_inner->reverse(), _period);
}

void EaseElasticOut::update(float t) { _inner->update(tweenfunc::elasticEaseOut(t, _period)); }

}  // namespace ge
