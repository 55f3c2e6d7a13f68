#pragma once
// A textured quad cut into the pieces where its texture is not clear. A
// light beam or a glow is mostly clear texels: drawn whole, every one of
// them is shaded and blended for nothing when clear texels draw nothing
// (the plain texture-and-colour programs, a blend that keeps the
// destination for a zero source). The pieces cover every pixel that can
// take colour from a texel that is not clear (the filter's reach of one
// texel included), each such pixel once: drawn in place of the quad, they
// give the same picture.
#include <vector>

#include "renderer/TextureContent.h"
#include "renderer/VertexFormat.h"

namespace ge {

// A piece as a part of its quad: s across the quad from its top-left
// corner to its top-right one, t from its top-left to its bottom-left, each
// in [0, 1].
struct PieceSpan {
    float s0, s1, t0, t1;
};

// Appends the pieces of `q` to `out` and answers true, none when all of it
// is clear; false when the quad is better drawn whole: too small, or with
// little to leave out, or not a rectangle on the texture's axes in its own
// space and in texture space, not one colour, or with texture coordinates
// outside the texture. The pieces share edges only along lines of constant
// x or y in the quad's space: drawn through a transformation that keeps such
// lines straight on screen (no rotation), no pixel falls between two pieces
// or under both. The same as piecesOnTexture, then placePieces.
bool cutIntoPieces(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, std::vector<V3F_C4B_T2F_Quad>& out);

// Whether the quad shows texels enough to be cut: false for a small one,
// which piecesOnTexture would leave whole, found without measuring it; and
// whether any quad on the texture can (a texture of fewer texels cannot).
bool mayHavePieces(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage);
bool mayHavePieces(const TextureCoverage& coverage);

// What the cut takes from the quad's texture coordinates alone (and the
// texture's coverage): its pieces as spans of the quad; false when the quad
// is better drawn whole whatever its corners.
bool piecesOnTexture(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, std::vector<PieceSpan>& out);
// What it takes from the quad's corners and colours: the spans as quads
// appended to `out`; false when the quad is not cut (not a rectangle on the
// axes of its space, not one colour or not one depth).
bool placePieces(const V3F_C4B_T2F_Quad& q, const std::vector<PieceSpan>& spans, std::vector<V3F_C4B_T2F_Quad>& out);

}  // namespace ge
