/*
 * Interpolates a node's opacity between the value read at the start and an end value. FadeIn and
 * FadeOut share that update and only choose the end value at each start: their own extreme, or,
 * when linked to the fade they reverse, the opacity that fade began from. The link is followed at
 * start, not when reverse is called, so the original fade has to start first for its opening
 * opacity to be known.
 */
#include "actions/FadeTo.h"

#include "scene/Node.h"

namespace ge {

// ---- FadeTo --------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->_toOpacity = opacity;
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // From 200 to 100, t 0.5 gives 150, while an eased t of 2.5 gives -50, which is then held at
    // 0.
    float value = static_cast<float>(_fromOpacity) +
                  (static_cast<float>(_toOpacity) - static_cast<float>(_fromOpacity)) * t;
    // Written so that NaN ends at 0 as well.
    if (!(value > 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    // The cast drops the fraction, so 127.5 becomes 127. The clamps must come first, because
    // converting an out-of-range float to uint8_t is undefined.
    _target->setOpacity(static_cast<uint8_t>(value));
}

// ---- FadeIn --------------------------------------------------------------

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->_toOpacity = 255;
    action->autorelease();
    return action;
}

FadeIn::~FadeIn() {
    if (_reverseAction) _reverseAction->release();
}

void FadeIn::setReverseAction(FadeTo* action) {
    // Retaining first keeps the action alive when it is the one already linked.
    if (action) action->retain();
    if (_reverseAction) _reverseAction->release();
    _reverseAction = action;
}

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    // The link retains this fade, which needs a non-const pointer; the original then lives at
    // least as long as its reverse holds it.
    action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target) {
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    FadeTo::startWithTarget(target);
}

// ---- FadeOut -------------------------------------------------------------

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->_toOpacity = 0;
    action->autorelease();
    return action;
}

FadeOut::~FadeOut() {
    if (_reverseAction) _reverseAction->release();
}

void FadeOut::setReverseAction(FadeTo* action) {
    if (action) action->retain();
    if (_reverseAction) _reverseAction->release();
    _reverseAction = action;
}

FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    FadeTo::startWithTarget(target);
}

}  // namespace ge
