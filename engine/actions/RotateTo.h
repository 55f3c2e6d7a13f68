#pragma once
// Turns the target to an angle the short way: the start angle is folded
// into -360..360 and the difference into -180..180.
#include "actions/ActionInterval.h"
#include "math/Vec3.h"

namespace ge {

class RotateTo : public ActionInterval {
public:
    // Both rotation angles to angle (degrees).
    static RotateTo* create(float duration, float angle);

    // Folds start (keeping its sign) and sets diff = destination - start,
    // wrapped once into -180..180.
    static void calculateAngles(float& start, float& diff, float destination);

    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

}  // namespace ge
