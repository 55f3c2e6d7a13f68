#include "renderer/BatchInPieces.h"

#include <cstring>

#include "renderer/BatchCommand.h"
#include "renderer/DrawHash.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureContent.h"

namespace ge {

bool BatchInPieces::Key::operator==(const Key& o) const {
    return texture == o.texture && generation == o.generation && std::memcmp(corners, o.corners, sizeof corners) == 0;
}

std::size_t BatchInPieces::KeyHash::operator()(const Key& key) const {
    return static_cast<std::size_t>(
        hashBytes(key.corners, sizeof key.corners, hashMix(hashMix(0x9a7c5u, key.texture), key.generation)));
}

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

    Key key{batch.getTextureID(), textureContentGeneration(batch.getTextureID()), {}};
    _pieces.clear();
    bool cut = false;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (std::ptrdiff_t i = 0; i < atlas->getTotalQuads(); ++i) {
        const V3F_C4B_T2F_Quad& q = quads[i];
        key.corners[0] = q.tl.texCoords;
        key.corners[1] = q.tr.texCoords;
        key.corners[2] = q.bl.texCoords;
        key.corners[3] = q.br.texCoords;
        auto found = _cuts.find(key);
        if (found == _cuts.end()) {
            if (_cuts.size() >= kMaxCuts) _cuts.clear();
            Cut made;
            made.pieces = piecesOnTexture(q, *coverage, made.spans);
            ++_cutsMade;
            found = _cuts.emplace(key, std::move(made)).first;
        }
        found->second.usedInFrame = _frame;
        if (found->second.pieces && placePieces(q, found->second.spans, _pieces)) {
            cut = true;
        } else {
            _pieces.push_back(q);
        }
    }
    if (!cut || _pieces.size() > maxQuads) return false;
    program->use();
    program->setUniformsForBuiltins(batch.getModelView());
    GL::bindTexture2D(batch.getTextureID());
    GL::blendFunc(batch.getBlendType().src, batch.getBlendType().dst);
    if (!_pieces.empty()) drawQuads(_pieces.data(), _pieces.size());
    return true;
}

void BatchInPieces::endFrame() {
    ++_frame;
    if (_frame % kKeptFrames != 0) return;
    for (auto it = _cuts.begin(); it != _cuts.end();) {
        it = _frame - it->second.usedInFrame > kKeptFrames ? _cuts.erase(it) : std::next(it);
    }
}

}  // namespace ge
