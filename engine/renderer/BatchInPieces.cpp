#include "renderer/BatchInPieces.h"

#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureContent.h"

namespace ge {

// What the batch's own draw does (BatchCommand::execute), with its quads
// cut where the texture is clear. Only where the batch's transformation
// keeps the pieces' shared edges on the same lines on screen: no rotation,
// no perspective across the plane.
bool BatchInPieces::draw(BatchCommand& batch, const Mat4& projection, bool clearDrawsNothing, std::size_t maxQuads,
                         const std::function<void(const V3F_C4B_T2F_Quad*, std::size_t)>& drawQuads) {
    TextureAtlas* atlas = batch.getTextureAtlas();
    GLProgram* program = batch.getGLProgram();
    if (!_enabled || !clearDrawsNothing || !atlas || atlas->getTotalQuads() <= 0 || !program) return false;
    const Texture2D* texture = atlas->getTexture();
    const TextureCoverage* coverage = textureCoverage(batch.getTextureID());
    if (!texture || texture->hasMipmaps() || !coverage) return false;
    const Mat4 mvp = projection * batch.getModelView();
    if (mvp.m[1] != 0 || mvp.m[4] != 0 || mvp.m[3] != 0 || mvp.m[7] != 0) return false;

    _pieces.clear();
    bool cut = false;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (std::ptrdiff_t i = 0; i < atlas->getTotalQuads(); ++i) {
        cut |= cutQuad(quads[i], batch.getTextureID(), *coverage, _pieces);
    }
    if (!cut || _pieces.size() > maxQuads) return false;
    program->use();
    program->setUniformsForBuiltins(batch.getModelView());
    GL::bindTexture2D(batch.getTextureID());
    GL::blendFunc(batch.getBlendType().src, batch.getBlendType().dst);
    if (!_pieces.empty()) drawQuads(_pieces.data(), _pieces.size());
    return true;
}

bool BatchInPieces::cutQuad(const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage& coverage,
                            std::vector<V3F_C4B_T2F_Quad>& out) {
    // Too few texels to cut: no need to look for its cut.
    if (!mayHavePieces(q, coverage)) {
        out.push_back(q);
        return false;
    }
    const Cut& cut = _cuts.get(texture, q, [&] {
        Cut made;
        made.pieces = piecesOnTexture(q, coverage, made.spans);
        ++_cutsMade;
        return made;
    });
    if (cut.pieces && placePieces(q, cut.spans, out)) return true;
    out.push_back(q);
    return false;
}

void BatchInPieces::endFrame() { _cuts.endFrame(); }

}  // namespace ge
