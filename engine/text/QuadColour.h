#pragma once
// Vertex colours of text quads: the displayed colour and opacity, with the
// colour scaled by the opacity for textures of premultiplied alpha.
#include <sys/types.h>

#include "base/Types.h"

namespace ge {

class TextureAtlas;

Color4B quadColour(const Color3B& displayedColour, uint8_t displayedOpacity, bool opacityModifiesRGB);

// The first count quads of the atlas take the colour on their four vertices.
void paintQuads(TextureAtlas* atlas, ssize_t count, const Color4B& colour);

}  // namespace ge
