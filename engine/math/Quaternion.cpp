/*
 * Takes the rotation from Mat4::getRotation and drops its success flag.
 */
#include "math/Quaternion.h"

#include "math/Mat4.h"

namespace ge {

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

}  // namespace ge
