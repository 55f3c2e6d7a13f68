/*
 * Plays two actions one after the other as a single timed action. update divides the progress at
 * _split, the first child's share of the duration, and rescales it for the child in charge. _last
 * remembers which child ran last, with -1 for none, and tells update which child to start, finish
 * or stop when the split is crossed.
 */
#include "actions/Sequence.h"

#include <cfloat>

#include "actions/ActionChain.h"
#include "base/Log.h"

namespace ge {

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions) {
    return chainActions(actions, &Sequence::createWithTwoActions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        log("Sequence: the %s action is null; no sequence made", first ? "second" : "first");
        return nullptr;
    }
    auto* sequence = new Sequence();
    sequence->initWithDuration(first->getDuration() + second->getDuration());
    first->retain();
    second->retain();
    sequence->_actions[0] = first;
    sequence->_actions[1] = second;
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    if (_actions[0]) _actions[0]->release();
    if (_actions[1]) _actions[1]->release();
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const {
    // The children swap places as well as being reversed, so the later change is undone first.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A first child of 1 second and a second of 3 give 0.25.
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop() {
    // Only the child that ran last can still need stopping; update stops the other when it
    // switches.
    if (_last != -1) _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int found = 0;
    float newT = 0.0f;
    if (t < _split) {
        // With a split of 0 only a negative t gets here, and the fixed 1 avoids dividing by zero.
        newT = _split != 0.0f ? t / _split : 1.0f;
        if (_last == 1) {
            // Running backwards into the first child.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // With a split of 0.25, t 0.5 gives 0.25 / 0.75, a third of the second child. A split of 1
        // leaves the second child no share, so it goes straight to its end.
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first child was skipped: bring it to its end all the same.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }

    FiniteTimeAction* child = _actions[found];
    if (found == _last && child->isDone()) return;
    // Started only on a switch: starting again at each update would make a relative child measure
    // from where it had already moved the node.
    if (found != _last) child->startWithTarget(_target);
    child->update(newT);
    _last = found;
}

}  // namespace ge
