#include "renderer/MaterialID.h"

#include <xxhash.h>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace ge {

uint32_t computeMaterialID(const GLProgramState* glProgramState, GLuint textureID,
                           const BlendFunc& blendType) {
    if (glProgramState && glProgramState->getUniformCount() > 0) return 0;
    GLuint program = 0;
    if (glProgramState && glProgramState->getGLProgram()) {
        program = glProgramState->getGLProgram()->getProgram();
    }
    const uint32_t key[4] = {static_cast<uint32_t>(program), static_cast<uint32_t>(textureID),
                             static_cast<uint32_t>(blendType.src),
                             static_cast<uint32_t>(blendType.dst)};
    return XXH32(key, sizeof(key), 0);
}

}  // namespace ge
