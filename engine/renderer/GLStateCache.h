#pragma once
// The GL state cache: the engine's only way to change the current program,
// the blend function, the 2D texture of each texture unit, the vertex array
// object and the enabled vertex attribute arrays. Each function remembers
// what it set last and skips the GL call when asked for the same again, so
// the cache is true as long as nobody changes that state with direct GL
// calls; invalidateStateCache forgets everything.
//
// Main thread only (the GL context's thread).
#include <cstdint>

#include "gl/GLFunctions.h"

namespace ge {
namespace GL {

// Bits for enableVertexAttribs: 1 << the attribute's fixed location.
enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Texture units the cache remembers (0 to 15).
constexpr int MAX_CACHED_TEXTURE_UNITS = 16;

// Forgets every remembered value (and resets the director's matrix stacks);
// the active texture unit is kept.
void invalidateStateCache();

void useProgram(GLuint program);
// Forgets the program when it is the current one, then deletes it.
void deleteProgram(GLuint program);

// {GL_ONE, GL_ZERO} disables blending; any other pair enables it and sets
// the factors.
void blendFunc(GLenum sfactor, GLenum dfactor);

// bindTexture2DN on unit 0.
void bindTexture2D(GLuint textureId);
// Binds the texture on the unit, activating the unit first when needed.
// Nothing at all happens when the unit already holds the texture. Units
// beyond the cached ones are bound every time.
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// Every unit holding the texture forgets it, then it is deleted.
void deleteTexture(GLuint textureId);

// Binds the vertex array object; nothing without shareable VAO support.
void bindVAO(GLuint vaoId);

// Unbinds any vertex array object, then enables or disables attribute
// arrays 0 to 15 so that exactly the flagged ones are on.
void enableVertexAttribs(uint32_t flags);

// Makes client-side vertex arrays legal: no vertex array object and no
// GL_ARRAY_BUFFER bound. Call before attribute pointers into client memory.
void bindClientArrays();

}  // namespace GL
}  // namespace ge
