/*
 * Carries three axis values and their timestamp in a Ref-derived object; a default-made one is all
 * zeros.
 */
#pragma once
// One accelerometer sample.
#include "base/Ref.h"

namespace ge {

class Acceleration : public Ref {
public:
    Acceleration() = default;
    Acceleration(double ax, double ay, double az, double time) : x(ax), y(ay), z(az), timestamp(time) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

}  // namespace ge
