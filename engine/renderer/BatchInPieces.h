#pragma once
// Sprite batches of large, mostly clear sprites (light beams, glows), and
// such sprites alone, drawn in the pieces where their texture is not clear
// (QuadPieces.h): the same pixels, fewer of them shaded. That pays only
// where filling pixels is the cost (a software rasteriser,
// DrawCostModel::isFillBound); elsewhere they are drawn as they are. A quad's cut depends on its texture, the
// texture's content and the quad's texture coordinates alone: it is kept
// from frame to frame under those, and only placed on the quad's corners
// each frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "renderer/QuadPieces.h"
#include "renderer/QuadTextureCache.h"
#include "renderer/VertexFormat.h"

namespace ge {

class BatchCommand;

class BatchInPieces {
public:
    // Off, no batch is cut.
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }

    // Draws the batch in pieces: its program, built-in uniforms, texture
    // and blend set, then `drawQuads` with the pieces (in the batch's
    // space). False, with nothing drawn, where it is better drawn as it is:
    // off, nothing to cut, clear texels that would draw something
    // (`clearDrawsNothing` false), a texture with mipmaps or unmeasured, a
    // transformation that turns the pieces' shared edges off the pixel grid
    // (rotation, perspective across the plane), more pieces than `maxQuads`.
    bool draw(BatchCommand& batch, const Mat4& projection, bool clearDrawsNothing, std::size_t maxQuads,
              const std::function<void(const V3F_C4B_T2F_Quad*, std::size_t)>& drawQuads);
    // Appends the quad's pieces to `out` (true), or the quad itself where it
    // is better drawn whole (false): its cut made once and kept.
    bool cutQuad(const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage& coverage,
                 std::vector<V3F_C4B_T2F_Quad>& out);
    // After each frame: cuts that no frame used for a while are dropped.
    void endFrame();
    // Cuts made so far (a quad's texture coordinates met the first time).
    std::size_t cutsMade() const { return _cutsMade; }

private:
    struct Cut {
        bool pieces = false;  // false: drawn whole
        std::vector<PieceSpan> spans;
    };
    bool _enabled = false;
    std::size_t _cutsMade = 0;
    QuadTextureCache<Cut> _cuts;
    std::vector<V3F_C4B_T2F_Quad> _pieces;
};

}  // namespace ge
