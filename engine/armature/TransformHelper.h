#pragma once
// Conversions between the bone transform record and matrices: a record is a
// position, two skews and two scales (a rotation is the case skewX == -skewY).
#include "armature/BaseData.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"

namespace armature {

class TransformHelper {
public:
    static void nodeToMatrix(const BaseData& node, ge::AffineTransform& matrix);
    // Identity with the 2D part written into m[0], m[1], m[4], m[5], m[12], m[13].
    static void nodeToMatrix(const BaseData& node, ge::Mat4& matrix);
    // Position, skews and scales back from a matrix; nothing else changes.
    static void matrixToNode(const ge::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const ge::Mat4& matrix, BaseData& node);

    // Re-expresses node, given in the space that holds parent, in parent's
    // own space.
    static void transformFromParent(BaseData& node, const BaseData& parent);

    // target's position, skews and scales plus (minus) source's.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);
};

}  // namespace armature
