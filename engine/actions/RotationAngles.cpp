/*
 * Reads and writes a node's rotation for the rotate actions. A pair of calls must use the same
 * is3D, since it decides whether x and y mean 3D angles or skew angles.
 */
#include "actions/RotationAngles.h"

#include "scene/Node.h"

namespace ge {

Vec3 readRotationAngles(const Node& node, bool is3D) {
    if (is3D) return node.getRotation3D();
    return Vec3(node.getRotationSkewX(), node.getRotationSkewY(), 0.0f);
}

void applyRotationAngles(Node& node, bool is3D, const Vec3& start, const Vec3& delta, float t) {
    if (is3D) {
        node.setRotation3D(Vec3(start.x + delta.x * t, start.y + delta.y * t, start.z + delta.z * t));
    } else if (start.x == start.y && delta.x == delta.y) {
        // x can stand for both angles here because start and delta agree.
        node.setRotation(start.x + delta.x * t);
    } else {
        node.setRotationSkewX(start.x + delta.x * t);
        node.setRotationSkewY(start.y + delta.y * t);
    }
}

}  // namespace ge
