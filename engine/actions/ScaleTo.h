#pragma once
// Scales the target to end scales from the scales it has at the start.
#include "actions/ActionInterval.h"

namespace ge {

class ScaleTo : public ActionInterval {
public:
    // x, y and z to s.
    static ScaleTo* create(float duration, float s);
    // x to sx, y to sy, z to 1.
    static ScaleTo* create(float duration, float sx, float sy);

    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;

    static ScaleTo* make(float duration, float sx, float sy, float sz);

    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 1.0f;
    float _endScaleY = 1.0f;
    float _endScaleZ = 1.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

}  // namespace ge
