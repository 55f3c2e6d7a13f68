#pragma once
// The renderer vertex format: 24 bytes per vertex, position (3 floats) at
// byte 0, colour (4 bytes) at 12, texture coordinate (2 floats) at 16. A quad
// is four of them, top-left, bottom-left, top-right, bottom-right; it is the
// unit of every quad batch. In GL the position goes to attribute 0, the colour
// to attribute 1 (normalised) and the texture coordinate to attribute 2.
#include <cstddef>

#include "base/Types.h"
#include "math/Vec3.h"

namespace ge {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Writes the indices of `quadCount` quads: quad i uses 4i, 4i + 1, 4i + 2,
// 4i + 3, 4i + 2, 4i + 1 (two triangles). 16-bit indices reach 16384 quads.
inline void fillQuadIndices(unsigned short* indices, std::ptrdiff_t quadCount) {
    for (std::ptrdiff_t i = 0; i < quadCount; ++i) {
        const auto first = static_cast<unsigned short>(i * 4);
        unsigned short* index = indices + i * 6;
        index[0] = first;
        index[1] = static_cast<unsigned short>(first + 1);
        index[2] = static_cast<unsigned short>(first + 2);
        index[3] = static_cast<unsigned short>(first + 3);
        index[4] = static_cast<unsigned short>(first + 2);
        index[5] = static_cast<unsigned short>(first + 1);
    }
}

// A vertex's bytes (the stride GL is given) and a quad's.
constexpr int kVertexStride = static_cast<int>(sizeof(V3F_C4B_T2F));
constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);

static_assert(sizeof(V3F_C4B_T2F) == 24, "the renderer vertex is 24 bytes");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12, "colour at byte 12");
static_assert(offsetof(V3F_C4B_T2F, texCoords) == 16, "texture coordinate at byte 16");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");

}  // namespace ge
