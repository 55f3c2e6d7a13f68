/*
 * Computes the one colour that a text quad's four vertices share and writes it into an atlas.
 */
#include "text/QuadColour.h"

#include "renderer/TextureAtlas.h"

namespace ge {

Color4B quadColour(const Color3B& displayedColour, uint8_t displayedOpacity, bool opacityModifiesRGB) {
    Color4B colour(displayedColour.r, displayedColour.g, displayedColour.b, displayedOpacity);
    if (opacityModifiesRGB) {
        // A red of 200 at opacity 128 gives 200 * 128 / 255 = 100.39, cut to 100; alpha stays 128.
        colour.r = static_cast<uint8_t>(colour.r * displayedOpacity / 255.0f);
        colour.g = static_cast<uint8_t>(colour.g * displayedOpacity / 255.0f);
        colour.b = static_cast<uint8_t>(colour.b * displayedOpacity / 255.0f);
    }
    return colour;
}

// The caller keeps count within the atlas's quads; 0 paints nothing.
void paintQuads(TextureAtlas* atlas, ssize_t count, const Color4B& colour) {
    V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < count; ++i) {
        quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = colour;
        atlas->updateQuad(&quads[i], i);
    }
}

}  // namespace ge
