#pragma once
// Turns the target by an angle (degrees, clockwise) from wherever it is.
#include "actions/ActionInterval.h"
#include "math/Vec3.h"

namespace ge {

class RotateBy : public ActionInterval {
public:
    // Both rotation angles by angle.
    static RotateBy* create(float duration, float angle);
    // The two rotation angles by their own amounts (a shear when unequal).
    static RotateBy* create(float duration, float angleX, float angleY);
    // The 3D rotation by the three angles.
    static RotateBy* create(float duration, const Vec3& angles);

    RotateBy* clone() const override;
    // The negated turn over the same duration.
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

    static RotateBy* make(float duration, bool is3D, const Vec3& delta);

    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

}  // namespace ge
