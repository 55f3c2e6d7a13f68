#pragma once
// Runs two actions at the same time; longer lists nest pairs. The shorter
// child is padded with a DelayTime so that both last as long as the spawn.
// Every update of the spawn updates both children with its own progress.
#include <initializer_list>

#include "actions/ActionInterval.h"

namespace ge {

class Spawn : public ActionInterval {
public:
    // The actions up to the first null, folded from the left into pairs:
    // (a, b, c) runs as ((a, b), c). A single action is paired with an
    // ExtraAction. Null when the first action is null.
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return createFromList({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    // Null (and a log line) when either action is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    ~Spawn() override;

    // The clones of the two stored (padded) children.
    Spawn* clone() const override;
    // The reverses of the two stored children; null when one has none.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;

    static Spawn* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

}  // namespace ge
