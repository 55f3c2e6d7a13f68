/*
 * Filters GL state changes through file-level copies of the last values set. A setter compares its
 * arguments with the copy, returns on a match, and otherwise updates the copy and calls GL. The
 * delete functions first wipe the copies that name the deleted object. Attribute arrays and client
 * arrays go through bindVAO(0) before anything else, because a bound vertex array object would
 * take the change instead.
 */
#include "renderer/GLStateCache.h"

#include "gl/Configuration.h"
#include "base/Services.h"

namespace ge {
namespace GL {

namespace {

// "Nothing known" for names and enums; no real GL name or enum has this value.
constexpr GLuint kUnknown = 0xFFFFFFFFu;
constexpr int kMaxVertexAttribs = 16;

GLuint s_currentProgram = kUnknown;
GLenum s_blendSource = kUnknown;
GLenum s_blendDestination = kUnknown;
GLenum s_activeTexture = kUnknown;
GLuint s_boundTextures[MAX_CACHED_TEXTURE_UNITS] = {
    kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
    kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
uint32_t s_attributeFlags = 0;
GLuint s_vao = 0;

void activateUnit(GLuint textureUnit) {
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (s_activeTexture != unit) {
        s_activeTexture = unit;
        gl().ActiveTexture(unit);
    }
}

}  // namespace

void invalidateStateCache() {
    Services::getInstance()->resetMatrixStack();
    s_attributeFlags = 0;
    s_currentProgram = kUnknown;
    for (GLuint& texture : s_boundTextures) texture = kUnknown;
    s_blendSource = kUnknown;
    s_blendDestination = kUnknown;
    s_vao = 0;
}

void useProgram(GLuint program) {
    if (program == s_currentProgram) return;
    s_currentProgram = program;
    gl().UseProgram(program);
}

void deleteProgram(GLuint program) {
    // GL may give the freed name to a new program; a stale copy would then make useProgram skip a
    // call that program needs.
    if (program == s_currentProgram) s_currentProgram = kUnknown;
    gl().DeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSource && dfactor == s_blendDestination) return;
    s_blendSource = sfactor;
    s_blendDestination = dfactor;
    // Source times one plus destination times zero is the source itself, so blending can be off.
    // The pair is remembered although BlendFunc is not called; a change to another pair sends both
    // Enable and BlendFunc.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        gl().Disable(GL_BLEND);
    } else {
        gl().Enable(GL_BLEND);
        gl().BlendFunc(sfactor, dfactor);
    }
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    // Unit 16 is the first without a slot in s_boundTextures, so indexing with it would pass the
    // end of the array.
    if (textureUnit >= MAX_CACHED_TEXTURE_UNITS) {
        activateUnit(textureUnit);
        gl().BindTexture(GL_TEXTURE_2D, textureId);
        return;
    }
    if (s_boundTextures[textureUnit] == textureId) return;
    s_boundTextures[textureUnit] = textureId;
    activateUnit(textureUnit);
    gl().BindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId) {
    for (GLuint& texture : s_boundTextures) {
        // The loop goes on after a match, since one texture can be bound on several units. A name
        // left behind would suppress the bind of a later texture that GL gives the same name.
        if (texture == textureId) texture = kUnknown;
    }
    gl().DeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    if (!Configuration::getInstance()->supportsShareableVAO() || !gl().BindVertexArrayOES) return;
    if (s_vao == vaoId) return;
    s_vao = vaoId;
    gl().BindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Only differing bits reach GL: going from flags 3 to flags 5 leaves array 0 alone,
        // disables array 1 and enables array 2.
        if (wanted == ((s_attributeFlags & bit) != 0)) continue;
        if (wanted) {
            gl().EnableVertexAttribArray(i);
        } else {
            gl().DisableVertexAttribArray(i);
        }
    }
    s_attributeFlags = flags;
}

void bindClientArrays() {
    bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace GL
}  // namespace ge
