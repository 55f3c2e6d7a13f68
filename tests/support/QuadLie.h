#pragma once
// A sprite's quad and the ways it lies on its texture: as it is, mirrored,
// and turned a quarter (a frame stored turned in its sheet).
#include <utility>

#include "renderer/VertexFormat.h"

namespace ge::test {

enum class Lie { PLAIN, MIRRORED, TURNED };

// The quad over [x0, x1] x [y0, y1] in white, the whole texture over it as
// `lie` says.
inline V3F_C4B_T2F_Quad quadLying(Lie lie, float x0, float y0, float x1, float y1) {
    V3F_C4B_T2F_Quad q;
    const Color4B white(255, 255, 255, 255);
    q.tl = {Vec3(x0, y1, 0), white, {0, 1}};
    q.bl = {Vec3(x0, y0, 0), white, {0, 0}};
    q.tr = {Vec3(x1, y1, 0), white, {1, 1}};
    q.br = {Vec3(x1, y0, 0), white, {1, 0}};
    if (lie == Lie::MIRRORED) {
        std::swap(q.tl.texCoords, q.tr.texCoords);
        std::swap(q.bl.texCoords, q.br.texCoords);
    } else if (lie == Lie::TURNED) {
        q.tl.texCoords = {0, 0};
        q.tr.texCoords = {0, 1};
        q.bl.texCoords = {1, 0};
        q.br.texCoords = {1, 1};
    }
    return q;
}

}  // namespace ge::test
