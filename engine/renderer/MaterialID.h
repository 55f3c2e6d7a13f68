#pragma once
// The material id of batched commands: 0 when the program state holds uniform
// values (such commands never merge), else XXH32 with seed 0 over the program
// name, the texture and the two blend factors as native 32-bit integers.
#include <cstdint>

#include "base/Types.h"
#include "platform/GLFunctions.h"

namespace ge {

class GLProgramState;

uint32_t computeMaterialID(const GLProgramState* glProgramState, GLuint textureID,
                           const BlendFunc& blendType);

}  // namespace ge
