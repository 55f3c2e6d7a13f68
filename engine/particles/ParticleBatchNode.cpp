/*
 * Builds a node around a texture atlas of its own and collapses single quads in it on demand.
 */
#include "particles/ParticleBatchNode.h"

#include "renderer/TextureAtlas.h"

namespace ge {

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* node = new ParticleBatchNode();
    auto* atlas = new TextureAtlas();
    // When either step fails both objects are released here; the node's atlas pointer is still
    // null then, which its destructor allows for.
    if (!node->init() || !atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        node->release();
        return nullptr;
    }
    // The reference from new passes to the node.
    node->_textureAtlas = atlas;
    node->autorelease();
    return node;
}

ParticleBatchNode::~ParticleBatchNode() {
    if (_textureAtlas) _textureAtlas->release();
}

Texture2D* ParticleBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void ParticleBatchNode::disableParticle(int index) {
    if (!_textureAtlas || index < 0 || index >= _textureAtlas->getCapacity()) return;
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[index];
    quad.tl.vertices = quad.bl.vertices = quad.tr.vertices = quad.br.vertices = Vec3(0, 0, 0);
}

}  // namespace ge
