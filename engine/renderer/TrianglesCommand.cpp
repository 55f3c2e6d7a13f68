/*
 * Keeps what one triangle draw needs and derives from its texture, blend function and program
 * state the id by which draws are batched. init() must come before useMaterial(), which puts the
 * stored state into GL.
 */
#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MaterialID.h"

namespace ge {

TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES; }

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles,
                            const Mat4& mv) {
    _globalOrder = globalOrder;
    // Copies the pointers and counts, not the vertices.
    _triangles = triangles;
    _mv = mv;
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        // Reads the members, so it must follow the three assignments.
        generateMaterialID();
    }
}

void TrianglesCommand::generateMaterialID() {
    _materialID = computeMaterialID(_glProgramState, _textureID, _blendType);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // Without a program state, the model-view goes unused here.
    if (_glProgramState) _glProgramState->apply(_mv);
}

}  // namespace ge
