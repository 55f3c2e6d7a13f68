/*
 * Shows a number and moves it toward a target in equal steps on a repeating timer. countTo sets
 * target and step and starts the timer if none runs; tick moves the value, redraws it and stops
 * the timer on arrival. Redrawing goes through the virtual updateDisplay, so the variant with
 * separators shares the counting.
 */
#include "panels/IncreaseLabel.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/Scheduler.h"
#include "base/StringUtils.h"
#include "panels/IncreaseFormatLabel.h"
#include "panels/TTFLabel.h"

std::string addThousandsSeparators(const std::string& digits) {
    const size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
    std::string out = digits;
    // Works from the right, so an insertion never shifts the places still to come: -1234567
    // becomes -1234,567 and then -1,234,567.
    for (size_t end = digits.size(); end > sign + 3; end -= 3) out.insert(end - 3, ",");
    return out;
}

IncreaseLabel* IncreaseLabel::create(const std::string& fontFile, float fontSize) {
    IncreaseLabel* label = createTTFLabel<IncreaseLabel>(fontFile, fontSize, true);
    if (label) label->updateDisplay();
    return label;
}

IncreaseFormatLabel* IncreaseFormatLabel::create(const std::string& fontFile, float fontSize) {
    IncreaseFormatLabel* label = createTTFLabel<IncreaseFormatLabel>(fontFile, fontSize, true);
    if (label) label->updateDisplay();
    return label;
}

void IncreaseLabel::setValue(int v) {
    _value = v;
    updateDisplay();
}

void IncreaseLabel::countTo(float duration, int target) {
    if (_value == target) return;
    _target = target;
    // Subtracted in 64 bits, since two ints of opposite sign can lie further apart than an int
    // holds.
    const float distance = static_cast<float>(std::llabs(static_cast<long long>(target) - _value));
    // The ticks in the duration: computed in double precision, used as float.
    const float step = distance / static_cast<float>(duration / 0.05);
    // Less than one unit a tick, or no usable duration: the next tick jumps.
    _step = std::isfinite(step) && step >= 1.0f && step < static_cast<float>(INT_MAX) ? static_cast<int>(step)
                                                                                      : INT_MAX;
    // The running timer picks up the new target and step by itself.
    if (_counting) return;
    _counting = true;
    getScheduler()->schedule([this](float dt) { tick(dt); }, this, TICK, false, TIMER_KEY);
}

void IncreaseLabel::tick(float) {
    const int64_t gap = static_cast<int64_t>(_target) - _value;
    // The last step is cut to the gap, so the value never passes the target: with 3 left and a
    // step of 5 it moves by 3.
    const int64_t move = std::min<int64_t>(std::llabs(gap), _step);
    _value = static_cast<int>(_value + (gap < 0 ? -move : move));
    updateDisplay();
    if (_value == _target) {
        _counting = false;
        getScheduler()->unschedule(TIMER_KEY, this);
    }
}

void IncreaseLabel::updateDisplay() { setString(ge::StringUtils::format("%d", _value)); }

void IncreaseFormatLabel::updateDisplay() {
    setString(addThousandsSeparators(ge::StringUtils::format("%d", _value)));
}
