#include "renderer/QuadCommand.h"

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
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID() {
    _materialID = computeMaterialID(_glProgramState, _textureID, _blendType);
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
}

}  // namespace ge
