#pragma once
// Ease actions wrap a timed action and feed it an eased progress f(t)
// instead of t. The eased progress can leave 0..1 (back and elastic curves
// overshoot) and reaches the inner action unclamped. The inner action is
// started and stopped with the ease, and only ever updated, never stepped.
#include "actions/ActionInterval.h"

namespace ge {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // The inner action's duration; retains the inner action; returns true.
    bool initWithAction(ActionInterval* action);

    virtual ActionInterval* getInnerAction() { return _inner; }

    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    // The inner action's update with t itself.
    void update(float t) override;

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;
};

// An ease with a rate parameter.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// t^rate. Null when the action is null.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    // EaseIn of the inner reverse with rate 1/rate.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseIn() = default;
};

// t^(1/rate). Null when the action is null.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    // EaseOut of the inner reverse with rate 1/rate.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseOut() = default;
};

// Starts by pulling back below 0. Null when the action is null.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    // EaseBackOut of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseBackIn() = default;
};

// Overshoots 1 and comes back. Null when the action is null.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    // EaseBackIn of the inner reverse.
    ActionEase* reverse() const override;
    void update(float t) override;

protected:
    EaseBackOut() = default;
};

}  // namespace ge
