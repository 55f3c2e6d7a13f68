/*
 * Carries out one-shot changes on a node: the update overrides ignore the progress and act on
 * _target. A step or a direct call to update triggers the change, and a repeated update applies it
 * again. Without a target, as after a stop, update does nothing.
 */
#include "actions/ActionInstant.h"

#include "scene/Node.h"

namespace ge {

void ActionInstant::step(float) { update(1.0f); }

// ---- Show and Hide -------------------------------------------------------

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const { return Show::create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const { return Hide::create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

// ---- RemoveSelf ----------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* action = new RemoveSelf();
    action->_isNeedCleanUp = isNeedCleanUp;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(_isNeedCleanUp); }

// Removal has no opposite here, so the reverse is another removal with the same cleanup flag.
RemoveSelf* RemoveSelf::reverse() const { return RemoveSelf::create(_isNeedCleanUp); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

// ---- Place ---------------------------------------------------------------

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->_position = position;
    action->autorelease();
    return action;
}

Place* Place::clone() const { return Place::create(_position); }

// The position before the move is not recorded, so there is nothing to go back to and the reverse
// is a plain copy.
Place* Place::reverse() const { return clone(); }

void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

}  // namespace ge
