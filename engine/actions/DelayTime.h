#pragma once
// DelayTime waits for its duration; ExtraAction is the empty filler of
// duration 0 that completes a one-element list of a sequence or spawn.
#include "actions/ActionInterval.h"

namespace ge {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);

    // A delay of the same duration.
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

protected:
    DelayTime() = default;
};

// Done at once: it neither steps nor updates anything.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ExtraAction() = default;
};

}  // namespace ge
