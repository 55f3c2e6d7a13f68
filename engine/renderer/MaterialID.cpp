/*
 * Hashes the state a draw depends on into one number, so that commands with equal state get equal
 * ids. One overload finds the program through the state object, the other is given it together
 * with raw uniform records; both answer 0 for a command that must not merge.
 */
#include "renderer/MaterialID.h"

#include <xxhash.h>

#include <cstring>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace ge {

uint32_t computeMaterialID(const GLProgramState* glProgramState, GLuint textureID,
                           const BlendFunc& blendType) {
    if (glProgramState && glProgramState->getUniformCount() > 0) return 0;
    // Without a state or a program the name stays 0 and the other values are still hashed.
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

namespace ge {

uint32_t computeMaterialID(GLuint program, GLuint textureID, const BlendFunc& blendType, const void* uniforms,
                           int count, std::size_t recordBytes) {
    // 84 bytes: 20 for the head and 64 for the uniforms. Three records of 20 bytes fit, four need
    // 80 and give 0.
    unsigned char key[4 * sizeof(uint32_t) + sizeof(int32_t) + 64];
    const uint32_t head[5] = {static_cast<uint32_t>(program), static_cast<uint32_t>(textureID),
                              static_cast<uint32_t>(blendType.src), static_cast<uint32_t>(blendType.dst),
                              static_cast<uint32_t>(count)};
    std::memcpy(key, head, sizeof head);
    std::size_t bytes = sizeof head;
    const std::size_t uniformBytes = count > 0 ? static_cast<std::size_t>(count) * recordBytes : 0;
    if (uniformBytes > sizeof key - bytes) return 0;  // too many to hash: never merged
    if (uniformBytes > 0) std::memcpy(key + bytes, uniforms, uniformBytes);
    return XXH32(key, bytes + uniformBytes, 0);
}

}  // namespace ge
