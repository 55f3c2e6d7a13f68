/*
 * Captures what one atlas draw needs in init and replays it as GL state plus a draw in execute, so
 * init has to come first. Program and atlas are held as bare pointers and must outlive execute.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

BatchCommand::BatchCommand() { _type = Type::BATCH; }

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform) {
    _globalOrder = globalOrder;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // Name 0 unbinds the texture in execute, for want of an atlas or texture.
    _textureID = texture ? texture->getName() : 0;
}

void BatchCommand::execute() {
    if (_shader) {
        _shader->use();
        _shader->setUniformsForBuiltins(_mv);
    }
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_textureAtlas) _textureAtlas->drawQuads();
}

}  // namespace ge
