/*
 * Draws one indexed mesh, either alone through execute or in a batch as preBatchDraw, batchDraw
 * and postBatchDraw. init must come first: it stores the buffers and state and hashes them into
 * the material id. preBatchDraw binds texture, blending and buffers, while batchDraw sets each
 * command's own uniforms and matrix. The static flags are shared by all mesh commands and record
 * which GL switches are on, so a run of draws doesn't repeat them; restoreRenderState ends the
 * run.
 */
#include "renderer/MeshCommand.h"

#include <xxhash.h>

#include "base/Services.h"
#include "gl/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {
// What mesh draws enabled, remembered between them.
bool s_cullFaceEnabled = false;
// False stands for the state between mesh draws, to which restoreRenderState returns: depth test
// off and depth writes off.
bool s_depthTestEnabled = false;
bool s_depthWriteEnabled = false;
// 0 is no face GL knows, so the first culling draw after a restore sends its own.
GLenum s_cullFace = 0;

// Each draw call counts as one batch, and its indices are counted as vertices.
void countDraw(std::ptrdiff_t indexCount) {
    Renderer* renderer = Services::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<std::size_t>(indexCount));
}
}  // namespace

MeshCommand::MeshCommand() { _type = Type::MESH; }

// Makes GL calls when a VAO exists, so the command has to be destroyed while the GL context is
// current.
MeshCommand::~MeshCommand() { releaseVAO(); }

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, std::ptrdiff_t indexCount,
                       const Mat4& mv) {
    _globalOrder = globalOrder;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    // The comparison has to come before the assignments below, which overwrite the old values. The
    // state is compared by pointer, so new attributes set on the same state object don't rebuild
    // the VAO.
    if (_vertexBuffer != vertexBuffer || _indexBuffer != indexBuffer ||
        _glProgramState != glProgramState) {
        releaseVAO();  // built for the old buffers or attributes
    }
    _textureID = textureID;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;

    GLuint program = 0;
    if (_glProgramState && _glProgramState->getGLProgram())
        program = _glProgramState->getGLProgram()->getProgram();
    // The buffers are part of the key, so two meshes with the same texture and program but
    // separate buffers are hashed from different keys.
    const uint32_t key[6] = {program,         _textureID,   _blendType.src,
                             _blendType.dst, _vertexBuffer, _indexBuffer};
    _materialID = XXH32(key, sizeof(key), 0);
}

void MeshCommand::applyRenderState() {
    if (_cullFaceEnabled && !s_cullFaceEnabled) {
        gl().Enable(GL_CULL_FACE);
        s_cullFaceEnabled = true;
    }
    if (_cullFaceEnabled && s_cullFace != _cullFace) {
        gl().CullFace(_cullFace);
        s_cullFace = _cullFace;
    }
    if (_depthTestEnabled && !s_depthTestEnabled) {
        gl().Enable(GL_DEPTH_TEST);
        s_depthTestEnabled = true;
    }
    if (_forceDepthWrite && !s_depthWriteEnabled) {
        gl().DepthMask(GL_TRUE);
        s_depthWriteEnabled = true;
    }
}

void MeshCommand::restoreRenderState() {
    if (s_cullFaceEnabled) {
        gl().Disable(GL_CULL_FACE);
        s_cullFaceEnabled = false;
    }
    if (s_depthTestEnabled) {
        gl().Disable(GL_DEPTH_TEST);
        s_depthTestEnabled = false;
    }
    if (s_depthWriteEnabled) {
        gl().DepthMask(GL_FALSE);
        s_depthWriteEnabled = false;
    }
    // Forgets the face, so that the next culling draw sets it again.
    s_cullFace = 0;
}

void MeshCommand::buildVAO() {
    releaseVAO();
    if (!gl().GenVertexArraysOES) return;
    gl().GenVertexArraysOES(1, &_vao);
    GL::bindVAO(_vao);
    // Attribute pointers record the buffer bound to GL_ARRAY_BUFFER when they are set, so the
    // vertex buffer is bound before applyAttributes.
    gl().BindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_glProgramState) {
        const uint32_t flags = _glProgramState->getVertexAttribsFlags();
        for (GLuint i = 0; i < 32; ++i) {
            // One bit per attribute index: flags of 5 enable arrays 0 and 2. The VAO remembers
            // them.
            if (flags & (1u << i)) gl().EnableVertexAttribArray(i);
        }
        _glProgramState->applyAttributes(false);
    }
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The VAO is unbound before the index buffer, because the index buffer binding belongs to the
    // bound VAO: the other order would record 0 in it.
    GL::bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (_vao && gl().DeleteVertexArraysOES) {
        gl().DeleteVertexArraysOES(1, &_vao);
        // GL itself falls back to 0 when the bound VAO is deleted; going through GL::bindVAO keeps
        // its record in step.
        GL::bindVAO(0);
    }
    _vao = 0;
}

void MeshCommand::applyColorAndPalette() {
    if (!_glProgramState) return;
    _glProgramState->setUniformVec4("u_color", _displayColor);
    if (_matrixPalette && _matrixPaletteSize != 0) {
        // Local copies let the callback work without `this`, but the palette they point to must
        // stay alive until the callback has run.
        const Vec4* rows = _matrixPalette;
        const int size = _matrixPaletteSize;
        _glProgramState->setUniformCallback("u_matrixPalette", [rows, size](GLProgram*, Uniform* uniform) {
            gl().Uniform4fv(uniform->location, size, reinterpret_cast<const GLfloat*>(rows));
        });
    }
}

void MeshCommand::preBatchDraw() {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (Configuration::getInstance()->supportsShareableVAO()) {
        // Built on first use and kept for later batches until init sees other buffers or another
        // state.
        if (!_vao) buildVAO();
        GL::bindVAO(_vao);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        if (_glProgramState) _glProgramState->applyAttributes(true);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::batchDraw() {
    applyRenderState();
    // The values are handed to the state before applyUniforms.
    applyColorAndPalette();
    if (_glProgramState) {
        _glProgramState->applyGLProgram(_mv);
        _glProgramState->applyUniforms();
    }
    // With an index buffer bound, the null pointer means an offset of 0 bytes into it.
    gl().DrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    countDraw(_indexCount);
}

void MeshCommand::postBatchDraw() {
    restoreRenderState();
    // With a VAO, unbinding it is enough, since it holds the index buffer binding; without one,
    // the plain bindings made in preBatchDraw are cleared.
    if (_vao) {
        GL::bindVAO(0);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void MeshCommand::execute() {
    applyRenderState();
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // With no VAO bound, the attribute and index buffer bindings below can't alter one left by
    // another draw.
    GL::bindVAO(0);
    gl().BindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    applyColorAndPalette();
    if (_glProgramState) _glProgramState->apply(_mv);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    gl().DrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    countDraw(_indexCount);
    restoreRenderState();
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace ge
