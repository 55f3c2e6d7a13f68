#pragma once
// The material id of batched commands: 0 when the program state holds uniform
// values (such commands never merge), else XXH32 with seed 0 over the program
// name, the texture and the two blend factors as native 32-bit integers. A
// command that carries its own uniform values hashes them too, after their
// count.
#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "gl/GLFunctions.h"

namespace ge {

class GLProgramState;

uint32_t computeMaterialID(const GLProgramState* glProgramState, GLuint textureID,
                           const BlendFunc& blendType);

// `uniforms` points at `count` records of `recordBytes` bytes each, without
// padding: the uniforms' locations and values.
uint32_t computeMaterialID(GLuint program, GLuint textureID, const BlendFunc& blendType, const void* uniforms,
                           int count, std::size_t recordBytes);

}  // namespace ge
