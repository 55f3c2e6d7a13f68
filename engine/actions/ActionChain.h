#pragma once
// Builds a composite action (a sequence, a spawn) from a list of actions by
// joining them two at a time, left to right.
#include <initializer_list>

#include "actions/DelayTime.h"

namespace ge {

// The list ends at its first null: an empty list, or one that starts with
// null, makes nothing; a single action is joined with an ExtraAction.
// joinTwo is the composite's createWithTwoActions.
template <class Composite>
Composite* chainActions(std::initializer_list<FiniteTimeAction*> actions,
                        Composite* (*joinTwo)(FiniteTimeAction*, FiniteTimeAction*)) {
    auto it = actions.begin();
    if (it == actions.end() || *it == nullptr) return nullptr;
    FiniteTimeAction* first = *it++;
    if (it == actions.end() || *it == nullptr) return joinTwo(first, ExtraAction::create());
    Composite* result = nullptr;
    FiniteTimeAction* folded = first;
    for (; it != actions.end() && *it != nullptr; ++it) {
        result = joinTwo(folded, *it);
        folded = result;
    }
    return result;
}

}  // namespace ge
