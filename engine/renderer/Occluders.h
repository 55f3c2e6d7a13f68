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
//
// A command's later boxes are found through a grid of the frame's boxes,
// not by looking at every one, and the work of a frame grows no faster
// than its boxes: a command looks at so many of them at most, and past a
// number of boxes weighed per box of the frame, the frame's other
// commands are drawn as they are. Nothing here allocates once its buffers
// have grown to the frames' size.
#include <cstddef>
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
    void beginFrame();
    // Keeps a quad of the frame (see addQuad) and works out its box only
    // when the frame first asks for boxes: a frame in which nothing changed
    // draws nothing and never does. The quad and the coverage must last
    // until the frame is drawn.
    void keepQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage, bool opaque,
                  const float* tl, const float* tr, const float* bl, const float* br);
    // The pixels a quad of the frame's `item`-th command sets whatever was
    // there: all of its inside where it is drawn without blending
    // (`opaque`); else, where it is drawn over what is there (source over,
    // by the plain program) in an opaque colour, the part of it whose
    // texture is opaque with every texel the filter reads. Its corners in
    // pixels are tl, tr, bl, br; items are added in drawing order.
    void addQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage, bool opaque,
                 const float* tl, const float* tr, const float* bl, const float* br);
    // Of the `item`-th command, whose pixels lie in `bounds` and which
    // sends `quads` quads with each draw (`batched`: in one draw call with
    // its like), the parts of `rects` it must still draw, each a draw call
    // of its own out of any batch; false where drawing it as it is, in the
    // rectangles as they are, costs no more by the model. A command wholly
    // covered gets no part: it is left out.
    bool partsToDraw(int item, const PixelRect& bounds, int quads, bool batched, const std::vector<PixelRect>& rects,
                     uint64_t touched, const DrawCostModel& model, std::vector<PixelRect>& parts);
    // Whether the frame has boxes that cover anything.
    bool hasBoxes() {
        if (!_kept.empty()) settle();
        return !_boxes.empty();
    }
    // Pixels the frame's parts left out so far.
    double pixelsLeftOut() const { return _leftOut; }
    // The frame's work so far: boxes looked at and weighed against parts.
    std::size_t workDone() const { return _work; }
    void endFrame();

    // The pixels whose every point lies in the quad's part [s0, s1] x [t0,
    // t1] (the quad's parameters along bl->br and bl->tl), where the quad
    // stands upright on screen; empty otherwise.
    static PixelRect pixelsWithin(const float* tl, const float* tr, const float* bl, const float* br, float s0,
                                  float s1, float t0, float t1);

    // A box of fewer pixels than a tile is not kept: it can leave out no
    // more than a small command wholly under it, and sprites of that size
    // come by the thousand.
    static constexpr long long kMinBoxPixels = 32 * 32;
    // Bounds of the work: the cells of the boxes' index, in pixels; the
    // later boxes looked at for one command, and of those the largest
    // taken out of its parts; the boxes weighed against parts in a frame,
    // per box of the frame, past which no more command is drawn in parts.
    static constexpr int kCell = 128;
    static constexpr std::size_t kMaxBoxesLooked = 256;
    static constexpr std::size_t kMaxBoxesOfACommand = 64;
    static constexpr std::size_t kWorkPerBox = 256;

private:
    struct Box {
        PixelRect pixels;
        int item;
    };
    // A later box over a command, with its place among those found.
    struct Over {
        PixelRect pixels;
        long long area;
        uint32_t order;
    };
    // A quad's opaque part, as parameters along its sides.
    struct Part {
        bool some = false;
        float s0 = 0, s1 = 0, t0 = 0, t1 = 0;
    };
    // At most so many parts of a command.
    static constexpr std::size_t kMaxPartsOfACommand = 64;

    // A quad kept for its box.
    struct Kept {
        int item;
        bool opaque;
        GLuint texture;
        const V3F_C4B_T2F_Quad* quad;
        const TextureCoverage* coverage;
        float corners[8];  // tl, tr, bl, br
    };
    // The boxes of the quads kept so far.
    void settle();

    static Part opaquePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage);
    const Part& opaquePartOf(GLuint texture, const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage);
    // The grid of cells over the frame's boxes, each cell listing the boxes
    // over it in drawing order; made at the frame's first question.
    void index();
    // The later boxes than `item`'s over `area`, the largest first, at most
    // kMaxBoxesOfACommand; where one covers all of `area`, it alone.
    void boxesOver(int item, const PixelRect& area);

    bool _enabled = false;
    std::vector<Box> _boxes;
    std::vector<Kept> _kept;
    bool _indexed = false;
    PixelRect _grid;  // the cells' extent, in cells: x, y of the first, columns, rows
    std::vector<uint32_t> _cellStart, _cellBoxes, _cellFill;
    std::vector<uint32_t> _seen;  // per box: the question that last found it
    uint32_t _question = 0;
    std::size_t _work = 0, _workLimit = 0;
    QuadTextureCache<Part> _opaqueParts;
    // The last quad's part: the sprites of one frame mostly share theirs.
    struct LastPart {
        bool valid = false;
        GLuint texture = 0;
        uint64_t generation = 0;
        Tex2F corners[4];
        Part part;
    } _lastPart;
    std::vector<Over> _over;
    std::vector<PixelRect> _next;
    double _leftOut = 0;
};

}  // namespace ge
