#pragma once
// Runs two actions one after the other; longer lists nest pairs. Each child
// is started when the sequence first reaches it, and a jump of progress
// across the split completes the first child (update 1 and stop) before the
// second begins, also when the first was never reached at all.
#include <initializer_list>

#include "actions/ActionInterval.h"

namespace ge {

class Sequence : public ActionInterval {
public:
    // The actions up to the first null, folded from the left into pairs:
    // (a, b, c) runs as ((a, b), c). A single action is paired with an
    // ExtraAction. Null when the first action is null.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return createFromList({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    // Null (and a log line) when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    ~Sequence() override;

    // The two clones in the same order.
    Sequence* clone() const override;
    // The reverses of the two children, swapped; null when a child has none.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the child updated last.
    void stop() override;
    void update(float t) override;

protected:
    Sequence() = default;

    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    // Progress at which the second child takes over.
    float _split = 0.0f;
    // The child updated last; -1 for none.
    int _last = -1;
};

}  // namespace ge
