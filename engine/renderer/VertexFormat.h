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

static_assert(sizeof(V3F_C4B_T2F) == 24, "the renderer vertex is 24 bytes");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12, "colour at byte 12");
static_assert(offsetof(V3F_C4B_T2F, texCoords) == 16, "texture coordinate at byte 16");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");

}  // namespace ge
