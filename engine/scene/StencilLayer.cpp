/*
 * Clips drawing to a shape by giving each nesting level its own stencil bit. The calls must run as
 * begin, shape, afterDrawStencil, content, end, with inner levels closed before outer ones,
 * because s_layer is a shared depth counter and each instance holds the GL state it found. begin
 * saves that state, wipes the level's bit with a full-screen quad and sets the operations for the
 * shape. afterDrawStencil restores depth writes and switches to an equality test, and end
 * reinstates the rest. Levels past the available bits take a shorter path that only mutes writes.
 */
#include "scene/StencilLayer.h"

#include "base/Services.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

int StencilLayer::s_layer = -1;
int StencilLayer::s_stencilBits = -1;

void StencilLayer::readStencilBits() {
    // Until the functions are loaded, or if GL leaves the -1 untouched, the count stays unread and
    // a later call tries again.
    if (s_stencilBits >= 0 || !glFunctionsLoaded()) return;
    GLint value = -1;
    gl().GetIntegerv(GL_STENCIL_BITS, &value);
    if (value >= 0) s_stencilBits = value;
}

void StencilLayer::begin(bool inverted) {
    ++s_layer;
    readStencilBits();

    // Saved from GL itself, not from the state cache.
    _savedStencilEnabled = gl().IsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    gl().GetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _savedStencilWriteMask = static_cast<GLuint>(value);
    gl().GetIntegerv(GL_STENCIL_FUNC, &value);
    _savedStencilFunc = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_REF, &_savedStencilRef);
    gl().GetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _savedStencilValueMask = static_cast<GLuint>(value);
    gl().GetIntegerv(GL_STENCIL_FAIL, &value);
    _savedStencilFail = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _savedStencilPassDepthFail = static_cast<GLenum>(value);
    gl().GetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _savedStencilPassDepthPass = static_cast<GLenum>(value);
    gl().GetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask);

    // Levels count from 0: with 8 bits, levels 0 to 7 own a bit and level 8 is the first beyond.
    // While the count is still -1, every level lands here.
    _beyondStencilBits = s_layer >= s_stencilBits;
    if (_beyondStencilBits) {
        if (!_loggedBeyondStencilBits) {
            log("%s: nested at level %d, deeper than the %d stencil bits; its content is not clipped by its "
                "stencil",
                _owner, s_layer + 1, s_stencilBits);
            _loggedBeyondStencilBits = true;
        }
        // The outer levels' test stays; the stencil shape must leave no trace.
        gl().GetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl().DepthMask(GL_FALSE);
        gl().StencilMask(0);
        return;
    }

    const GLint mask = static_cast<GLint>(1u << s_layer);
    // At level 2, mask is 4 and _layerMask is 4 | 3 = 7, the level's own bit plus the two outer
    // ones.
    _layerMask = mask | (mask - 1);

    gl().Enable(GL_STENCIL_TEST);
    // With only this bit writable, the operations below cannot disturb the outer levels' bits.
    gl().StencilMask(static_cast<GLuint>(mask));
    gl().DepthMask(GL_FALSE);

    // Clear this level's bit (set it, inverted) over the whole screen.
    gl().StencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    // GL_NEVER sends every fragment to the fail operation, the first argument, so the quad changes
    // the bit and no colour. GL_REPLACE writes the reference value, here mask.
    gl().StencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // Every stencil fragment fails, is not drawn, and sets (inverted: clears)
    // the bit.
    gl().StencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    gl().StencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

// Identity matrices leave the vertices in clip space, so corners at -1 and 1 span the whole
// viewport. Both stacks are popped at the end to give the caller its matrices back.
void StencilLayer::drawFullScreenQuad() {
    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadIdentityMatrix(Services::MatrixStackType::MODELVIEW);
    services->pushMatrix(Services::MatrixStackType::PROJECTION);
    services->loadIdentityMatrix(Services::MatrixStackType::PROJECTION);

    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor")) {
        static const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static const GLfloat kVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(program->getUniformLocationForName("u_color"), kWhite, 1);

        // Client-side vertices: no VAO and no array buffer bound.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        GL::bindClientArrays();
        gl().VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
        gl().DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        Renderer* renderer = services->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    services->popMatrix(Services::MatrixStackType::PROJECTION);
    services->popMatrix(Services::MatrixStackType::MODELVIEW);
}

void StencilLayer::afterDrawStencil() {
    if (_beyondStencilBits) {
        gl().ColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        gl().StencilMask(_savedStencilWriteMask);
    }
    gl().DepthMask(_savedDepthWriteMask);
    if (_beyondStencilBits) return;

    // At level 2 a stored value of 7 passes, while 5 fails because the bit of level 1 is missing.
    gl().StencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
    gl().StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::end() {
    gl().StencilFunc(_savedStencilFunc, _savedStencilRef, _savedStencilValueMask);
    gl().StencilOp(_savedStencilFail, _savedStencilPassDepthFail, _savedStencilPassDepthPass);
    gl().StencilMask(_savedStencilWriteMask);
    if (!_savedStencilEnabled) gl().Disable(GL_STENCIL_TEST);
    // Falls on both paths, matching the increment at the top of begin.
    --s_layer;
}

}  // namespace ge
