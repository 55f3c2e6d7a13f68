#pragma once
// Implemented by nodes that draw with a texture and a blend function of
// their own (sprites, batch nodes, atlas nodes, particle systems).
#include "base/BlendProtocol.h"

namespace ge {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace ge
