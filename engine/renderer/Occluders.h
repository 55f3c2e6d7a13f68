#pragma once
// Where a frame drawn in part need not draw a command: the boxes of pixels
// that a later quad sets whatever was under them (an opaque quad drawn
// without blending; a sprite drawn over what is there whose texels and
// colour are opaque in the box, its texture sampled only from those
// texels). What a command draws there is covered before the frame ends, so
// it is drawn only in the rest of its rectangles, each part under a
// scissor of its own: the pixels it draws are the pixels it would draw,
// only fewer. That pays only where filling pixels is the cost (a software
// rasteriser, DrawCostModel::isFillBound), and only where the pixels saved
// outweigh the draw calls the parts add; elsewhere it is off.
#include <cstdint>
#include <vector>

#include "gl/GLFunctions.h"
#include "math/Geometry.h"
#include "renderer/DamageTracker.h"
#include "renderer/DrawCostModel.h"
#include "renderer/QuadTextureCache.h"
#include "renderer/VertexFormat.h"

namespace ge {

struct TextureCoverage;

class Occluders {
public:
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }

    // Each frame's listing starts with no boxes.
    void beginFrame() { _boxes.clear(); }
    // The pixels a quad of the frame's `item`-th command sets whatever was
    // there: all of its inside where it is drawn without blending
    // (`opaque`); else, where it is drawn over what is there (source over,
    // by the plain program) in an opaque colour, the part of it whose
    // texture is opaque with every texel the filter reads. Its corners in
    // pixels are tl, tr, bl, br; items are added in drawing order.
    void addQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage, bool opaque,
                 const float* tl, const float* tr, const float* bl, const float* br);
    // Of the `item`-th command, whose pixels lie in `bounds`, the parts of
    // `rects` it must still draw; false where drawing it in the rectangles
    // as they are costs no more by the model.
    bool partsToDraw(int item, const PixelRect& bounds, const std::vector<PixelRect>& rects, uint64_t touched,
                     const DrawCostModel& model, std::vector<PixelRect>& parts);
    // Pixels the frame's parts left out so far.
    double pixelsLeftOut() const { return _leftOut; }
    void endFrame();

    // The pixels whose every point lies in the quad's part [s0, s1] x [t0,
    // t1] (the quad's parameters along bl->br and bl->tl), where the quad
    // stands upright on screen; empty otherwise.
    static PixelRect pixelsWithin(const float* tl, const float* tr, const float* bl, const float* br, float s0,
                                  float s1, float t0, float t1);

private:
    struct Box {
        PixelRect pixels;
        int item;
    };
    // A quad's opaque part, as parameters along its sides.
    struct Part {
        bool some = false;
        float s0 = 0, s1 = 0, t0 = 0, t1 = 0;
    };
    // At most so many parts of a command.
    static constexpr std::size_t kMaxPartsOfACommand = 64;

    static Part opaquePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage);

    bool _enabled = false;
    std::vector<Box> _boxes;
    QuadTextureCache<Part> _opaqueParts;
    std::vector<PixelRect> _over, _next;
    double _leftOut = 0;
};

}  // namespace ge
