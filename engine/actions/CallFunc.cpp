/*
 * Runs a stored callback whenever the action is updated. update ignores the progress and goes
 * straight to execute, which chooses between the two stored forms.
 */
#include "actions/CallFunc.h"

namespace ge {

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->_function = func;
    action->autorelease();
    return action;
}

CallFunc::~CallFunc() {
    if (_selectorTarget) _selectorTarget->release();
}

void CallFunc::execute() {
    if (_callFunc) {
        // A member function without a selector target does nothing; _function is not tried in its
        // place.
        if (_selectorTarget) (_selectorTarget->*_callFunc)();
    } else if (_function) {
        _function();
    }
}

bool CallFunc::initWithTarget(Ref* target) {
    // Retain comes before release so that passing the target already held cannot drop its last
    // reference in between.
    if (target) target->retain();
    if (_selectorTarget) _selectorTarget->release();
    _selectorTarget = target;
    return true;
}

CallFunc* CallFunc::clone() const {
    auto* action = new CallFunc();
    action->initWithTarget(_selectorTarget);
    action->_callFunc = _callFunc;
    action->_function = _function;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float) { execute(); }

}  // namespace ge
