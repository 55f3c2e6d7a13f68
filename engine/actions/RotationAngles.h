#pragma once
// The rotation angles that the rotate actions read from and write to a node:
// the 3D rotation, or the two skew angles (one rotation when they agree).
#include "math/Vec3.h"

namespace ge {

class Node;

// The 3D rotation, or the two skew angles in x and y with z 0.
Vec3 readRotationAngles(const Node& node, bool is3D);

// Sets the node to start + delta * t, as the 3D rotation, as one rotation
// when both the start and the delta angles of x and y agree, or else as the
// two skew angles.
void applyRotationAngles(Node& node, bool is3D, const Vec3& start, const Vec3& delta, float t);

}  // namespace ge
