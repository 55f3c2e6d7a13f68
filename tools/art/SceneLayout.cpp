/*
 * Adds a sine wave, 9 high, to the straight line between both shores.
 */
#include "SceneLayout.h"

#include <cmath>

namespace art {

double shoreAt(const SeaLayout& sea, double x) {
    const double t = x / kDesignW;
    return sea.shoreLeft + (sea.shoreRight - sea.shoreLeft) * t + 9 * std::sin(t * 2 * M_PI * 2.5 + 0.7);
}

}  // namespace art
