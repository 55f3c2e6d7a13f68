#pragma once
// Elastic eases: the progress swings around its end (out) or its start (in)
// with a period in units of progress. A period of 0 is taken as 0.3.
#include "actions/ActionEase.h"

namespace ge {

class EaseElastic : public ActionEase {
public:
    static constexpr float DEFAULT_PERIOD = 0.3f;

    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    // The ease's init with the period (0 becomes DEFAULT_PERIOD).
    bool initWithAction(ActionInterval* action, float period);

    float _period = DEFAULT_PERIOD;
};

// Null when the action is null.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period);

    EaseElasticIn* clone() const override;
    // EaseElasticOut of the inner reverse with the same period.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseElasticIn() = default;
};

// Null when the action is null.
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period);
    // Period DEFAULT_PERIOD.
    static EaseElasticOut* create(ActionInterval* action);

    EaseElasticOut* clone() const override;
    // EaseElasticIn of the inner reverse with the same period.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseElasticOut() = default;
};

}  // namespace ge
