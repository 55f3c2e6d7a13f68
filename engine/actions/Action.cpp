/*
 * Keeps the two target pointers of a run, neither of them retained, and gives step and update
 * empty defaults.
 */
#include "actions/Action.h"

#include "base/StringUtils.h"

namespace ge {

std::string Action::getDescription() const {
    return StringUtils::format("<Action | Tag = %d", _tag);
}

void Action::startWithTarget(Node* target) {
    _startTarget = target;
    _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

}  // namespace ge
