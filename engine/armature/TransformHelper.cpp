/*
 * Turns a bone's position, skews and scales into a matrix and back, and builds on that pair to
 * move a record into its parent's space. Both matrix types share linearPart on the way in and
 * fromLinear on the way out, so the two must stay inverse to each other. The trigonometry runs in
 * double and narrows to float when stored.
 */
#include "armature/TransformHelper.h"

#include <cmath>

#include "base/Utils.h"

namespace armature {

namespace {

struct Linear {
    double a, b, c, d;
};

// With skewX == -skewY the general formula gives the same four values, so the rotation branch
// needs one sine and one cosine instead of two of each.
Linear linearPart(const BaseData& node) {
    const double kx = node.skewX;
    const double ky = node.skewY;
    const double sx = node.scaleX;
    const double sy = node.scaleY;
    if (node.skewX == -node.skewY) {
        const double sine = std::sin(kx);
        const double cosine = std::cos(kx);
        return {sx * cosine, -sx * sine, sy * sine, sy * cosine};
    }
    return {sx * std::cos(ky), sx * std::sin(ky), sy * std::sin(kx), sy * std::cos(kx)};
}

// The scales come back as lengths and are never negative: a mirrored record with scaleX -1 and no
// skew has a = -1, b = 0, and returns as scaleX 1 with skewY turned by pi.
void fromLinear(double a, double b, double c, double d, double tx, double ty, BaseData& node) {
    // (0, 1) maps to (c, d) and (1, 0) to (a, b).
    node.skewX = ge::utils::narrowToFloat(-(std::atan2(d, c) - 1.5707964f));
    node.skewY = ge::utils::narrowToFloat(std::atan2(b, a));
    node.scaleX = ge::utils::narrowToFloat(std::sqrt(a * a + b * b));
    node.scaleY = ge::utils::narrowToFloat(std::sqrt(c * c + d * d));
    node.x = ge::utils::narrowToFloat(tx);
    node.y = ge::utils::narrowToFloat(ty);
}

}  // namespace

void TransformHelper::nodeToMatrix(const BaseData& node, ge::AffineTransform& matrix) {
    const Linear l = linearPart(node);
    matrix.a = static_cast<float>(l.a);
    matrix.b = static_cast<float>(l.b);
    matrix.c = static_cast<float>(l.c);
    matrix.d = static_cast<float>(l.d);
    matrix.tx = node.x;
    matrix.ty = node.y;
}

void TransformHelper::nodeToMatrix(const BaseData& node, ge::Mat4& matrix) {
    const Linear l = linearPart(node);
    matrix = ge::Mat4::IDENTITY;
    matrix.m[0] = static_cast<float>(l.a);
    matrix.m[1] = static_cast<float>(l.b);
    matrix.m[4] = static_cast<float>(l.c);
    matrix.m[5] = static_cast<float>(l.d);
    matrix.m[12] = node.x;
    matrix.m[13] = node.y;
}

void TransformHelper::matrixToNode(const ge::AffineTransform& matrix, BaseData& node) {
    fromLinear(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, node);
}

void TransformHelper::matrixToNode(const ge::Mat4& matrix, BaseData& node) {
    fromLinear(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], node);
}

// The node's matrix is applied first, then the parent's inverse: with no rotation and unit scales,
// a node at x 15 under a parent at x 10 ends at x 5. A parent with a zero scale has no inverse.
void TransformHelper::transformFromParent(BaseData& node, const BaseData& parent) {
    ge::AffineTransform nodeMatrix;
    ge::AffineTransform parentMatrix;
    nodeToMatrix(node, nodeMatrix);
    nodeToMatrix(parent, parentMatrix);
    parentMatrix = ge::AffineTransformInvert(parentMatrix);
    matrixToNode(ge::AffineTransformConcat(nodeMatrix, parentMatrix), node);
}

// Adds field by field and composes no matrices, so a source scale of 0 is the neutral one: 1 plus
// 0.5 gives 1.5. nodeSub undoes it.
void TransformHelper::nodeConcat(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelper::nodeSub(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

}  // namespace armature
