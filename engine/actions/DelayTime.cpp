/*
 * Both actions leave the node untouched, since their update bodies are empty. A delay does nothing
 * but take up its duration, so clone and reverse can both simply create a fresh object.
 */
#include "actions/DelayTime.h"

namespace ge {

DelayTime* DelayTime::create(float d) {
    auto* action = new DelayTime();
    action->initWithDuration(d);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }

DelayTime* DelayTime::reverse() const { return DelayTime::create(_duration); }

void DelayTime::update(float) {}

ExtraAction* ExtraAction::create() {
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const { return ExtraAction::create(); }

ExtraAction* ExtraAction::reverse() const { return ExtraAction::create(); }

void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

}  // namespace ge
