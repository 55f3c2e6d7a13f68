/*
 * Folds an action list into nested pairs through createWithTwoActions, which equalises the two
 * durations before storing the children. Start, stop and progress are then passed to both
 * children, the first before the second.
 */
#include "actions/Spawn.h"

#include <algorithm>

#include "actions/ActionChain.h"
#include "actions/DelayTime.h"
#include "actions/Sequence.h"
#include "base/Log.h"

namespace ge {

Spawn* Spawn::createFromList(std::initializer_list<FiniteTimeAction*> actions) {
    return chainActions(actions, &Spawn::createWithTwoActions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        log("Spawn: the %s action is null; no spawn made", first ? "second" : "first");
        return nullptr;
    }
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    auto* spawn = new Spawn();
    spawn->initWithDuration(std::max(d1, d2));
    // Padding goes after the shorter child: durations 3 and 1 turn the second into a Sequence of
    // itself and a delay of 2.
    if (d1 > d2) {
        second = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        first = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    // Retained after the padding step, so the reference taken is on the Sequence wrapper where one
    // was made; the destructor gives back these two references.
    first->retain();
    second->retain();
    spawn->_one = first;
    spawn->_two = second;
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() {
    if (_one) _one->release();
    if (_two) _two->release();
}

Spawn* Spawn::clone() const { return createWithTwoActions(_one->clone(), _two->clone()); }

Spawn* Spawn::reverse() const { return createWithTwoActions(_one->reverse(), _two->reverse()); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (_one) _one->update(t);
    if (_two) _two->update(t);
}

}  // namespace ge
