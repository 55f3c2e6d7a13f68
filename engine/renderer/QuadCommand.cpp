/*
 * Keeps the quads and material of a batched command and turns the material into an id by which
 * equal ones can be recognised. Both init overloads store the geometry unconditionally but
 * recompute the id only when something that feeds it changed. The overload used decides
 * _carriesUniforms, which in turn selects the form of the id and how useMaterial sends the
 * uniforms.
 */
#include "renderer/QuadCommand.h"

#include <algorithm>
#include <cstring>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MaterialID.h"

namespace ge {

QuadCommand::QuadCommand() { _type = Type::QUAD; }

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads,
                       std::ptrdiff_t quadCount, const Mat4& mv) {
    _globalOrder = globalOrder;
    _quads = quads;
    _quadsCount = quadCount;
    _mv = mv;
    _moved = false;
    // A command that carried uniforms before must get a new id even if the other three values
    // match, because its old one also covers those uniforms.
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState ||
        _carriesUniforms) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        _carriesUniforms = false;
        _uniformCount = 0;
        generateMaterialID();
    }
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, std::ptrdiff_t quadCount,
                       const Mat4& mv, const Uniform4f* uniforms, int uniformCount) {
    _globalOrder = globalOrder;
    _quads = quads;
    _quadsCount = quadCount;
    _mv = mv;
    _moved = false;
    // Null uniforms count as none, whatever count was passed, and a count of 5 is cut to
    // MAX_UNIFORMS, 2, the size of _uniforms.
    uniformCount = uniforms ? std::clamp(uniformCount, 0, MAX_UNIFORMS) : 0;
    const bool sameUniforms =
        _carriesUniforms && _uniformCount == uniformCount &&
        std::equal(uniforms, uniforms + uniformCount, _uniforms, [](const Uniform4f& a, const Uniform4f& b) {
            // Values are compared as bytes, as they are hashed: 0.0 and -0.0 count as different.
            return a.location == b.location && std::memcmp(a.value, b.value, sizeof a.value) == 0;
        });
    if (sameUniforms && _textureID == textureID && _blendType == blendType && _glProgramState == glProgramState) {
        return;
    }
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
    _carriesUniforms = true;
    _uniformCount = uniformCount;
    std::copy(uniforms, uniforms + uniformCount, _uniforms);
    // Reads the members, so it has to come after all of them are stored.
    generateMaterialID();
}

void QuadCommand::generateMaterialID() {
    if (!_carriesUniforms) {
        _materialID = computeMaterialID(_glProgramState, _textureID, _blendType);
        return;
    }
    GLuint program = 0;
    if (_glProgramState && _glProgramState->getGLProgram()) program = _glProgramState->getGLProgram()->getProgram();
    _materialID = computeMaterialID(program, _textureID, _blendType, _uniforms, _uniformCount, sizeof(Uniform4f));
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (!_glProgramState) return;
    if (!_carriesUniforms) {
        _glProgramState->apply(_mv);
        return;
    }
    // The program has to be in use before its uniforms are set, and the command's own values go
    // last so that they are the ones the draw sees.
    _glProgramState->applyGLProgram(Mat4::IDENTITY);
    GLProgram* program = _glProgramState->getGLProgram();
    for (int i = 0; i < _uniformCount; ++i) {
        const float* v = _uniforms[i].value;
        program->setUniformLocationWith4f(_uniforms[i].location, v[0], v[1], v[2], v[3]);
    }
}

}  // namespace ge
