#pragma once
// An instant action that calls a function: a std::function, or a member
// function of a selector target (which it retains). The member-function form
// wins when both are set.
#include <functional>

#include "actions/ActionInstant.h"

namespace ge {

using SEL_CallFunc = void (Ref::*)();

class CallFunc : public ActionInstant {
public:
    // Calls a copy of func when updated.
    static CallFunc* create(const std::function<void()>& func);

    ~CallFunc() override;

    // The member function on the selector target when one is set, else the
    // function when it is not empty, else nothing.
    virtual void execute();

    // Retains the new selector target, releases the old one; returns true.
    bool initWithTarget(Ref* target);

    // A copy with the same selector target, member function and function.
    CallFunc* clone() const override;
    // Calls the same function.
    CallFunc* reverse() const override;
    // Executes, with or without a target node.
    void update(float t) override;

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
};

}  // namespace ge
