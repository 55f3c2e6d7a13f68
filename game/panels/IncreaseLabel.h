#pragma once
// A TrueType label that shows a whole number and counts it toward a target
// on the director's scheduler, one step every 0.05 s ("increasing label"):
// the step is the distance divided by the number of ticks the duration
// holds, so a count takes about its duration.
#include <string>

#include "text/Label.h"

// Decimal digits with "," in front of every group of three from the right
// (1234567 gives 1,234,567); a leading minus sign stays in front.
std::string addThousandsSeparators(const std::string& digits);

class IncreaseLabel : public ge::Label {
public:
    static constexpr float TICK = 0.05f;
    static constexpr const char* TIMER_KEY = "increasing label";

    // Null when the font file is not found or cannot be loaded. Shows 0.
    static IncreaseLabel* create(const std::string& fontFile, float fontSize);

    // Shows v; a count under way goes on from v toward its target.
    void setValue(int v);
    int getValue() const { return _value; }
    // Counts to target in about duration seconds. Nothing when the value is
    // the target; during a count only the target and step change. A duration
    // that leaves less than one unit per tick (zero, negative or not a number
    // too) jumps to the target on the next tick.
    void countTo(float duration, int target);
    int getTarget() const { return _target; }
    int getStep() const { return _step; }
    bool isCounting() const { return _counting; }

    // Shows the value ("%d").
    virtual void updateDisplay();

protected:
    IncreaseLabel() = default;
    template <class T>
    friend T* createTTFLabel(const std::string&, float, bool);

    void tick(float dt);

    int _value = 0;
    int _step = 0;
    int _target = 0;
    bool _counting = false;
};
