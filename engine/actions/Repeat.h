#pragma once
// Repeat runs its inner action a number of times, restarting it at every
// repetition boundary it crosses (several in one update when the step is
// long). RepeatForever steps its inner action itself and restarts it
// whenever it is done, carrying the time left over into the new run.
#include "actions/ActionInterval.h"

namespace ge {

class Repeat : public ActionInterval {
public:
    // Null (and a log line) when the action is null.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    // Duration times × the inner duration; returns true.
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    // The inner reverse repeated as often; null when the inner has none.
    Repeat* reverse() const override;
    // Done when every repetition is complete.
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Repeat() = default;

    unsigned int _times = 0;
    unsigned int _total = 0;
    // Progress at which the next repetition begins.
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

class RepeatForever : public ActionInterval {
public:
    // Null (and a log line) when the action is null. The duration stays 0.
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    // Never done: it runs until removed.
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    // Steps the inner action; when it is done, restarts it and steps it with
    // 0 (its first tick) and then with the time it ran over.
    void step(float dt) override;
    void update(float t) override;

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

}  // namespace ge
