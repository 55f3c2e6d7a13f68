#pragma once
// A texture atlas that particle systems of its texture can write their quads
// into instead of their own. Only the atlas and the disabling of one quad
// exist here: nothing in the engine batches particle systems yet, and the node
// draws nothing of its own.
#include "scene/Node.h"

namespace ge {

class Texture2D;
class TextureAtlas;

class ParticleBatchNode : public Node {
public:
    // A node with an atlas of `capacity` quads of the texture, or null.
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity);

    ~ParticleBatchNode() override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    Texture2D* getTexture() const;
    // Collapses the quad at index to the point (0, 0), so that it shows
    // nothing; an index outside the atlas is ignored.
    void disableParticle(int index);

protected:
    ParticleBatchNode() = default;

    TextureAtlas* _textureAtlas = nullptr;
};

}  // namespace ge
