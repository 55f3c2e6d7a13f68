/*
 * Sets up and issues the draw of a single primitive: init stores what to draw, and execute later
 * sends the state to GL, draws and counts. The primitive and program state are kept as plain
 * pointers, so both must still be alive when execute runs.
 */
#include "renderer/PrimitiveCommand.h"

#include "base/Services.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MaterialID.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace ge {

PrimitiveCommand::PrimitiveCommand() { _type = Type::PRIMITIVE; }

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, Primitive* primitive, const Mat4& mv) {
    _globalOrder = globalOrder;
    _primitive = primitive;
    _mv = mv;
    // The id is computed from these three values alone, so an unchanged material keeps the one it
    // has.
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        _materialID = computeMaterialID(_glProgramState, _textureID, _blendType);
    }
}

void PrimitiveCommand::execute() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
    // Primitive::draw does nothing without vertex data; leaving here keeps such commands out of
    // the statistics.
    if (!_primitive || !_primitive->getVertexData()) return;
    _primitive->draw();
    Renderer* renderer = Services::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_primitive->getCount());
}

}  // namespace ge
