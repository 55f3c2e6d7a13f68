#pragma once
// The counting label with thousands separators (the moves counter, the name
// card's numbers).
#include "panels/IncreaseLabel.h"

class IncreaseFormatLabel : public IncreaseLabel {
public:
    // As IncreaseLabel::create.
    static IncreaseFormatLabel* create(const std::string& fontFile, float fontSize);

    // Shows the value with thousands separators.
    void updateDisplay() override;

protected:
    IncreaseFormatLabel() = default;
    template <class T>
    friend T* createTTFLabel(const std::string&, float, bool);
};
