/*
 * Turns a sprite's quad and its texture's coverage into tighter damage geometry. Both routes need
 * a parallelogram in position and in texture, since the fourth corner is then implied and one
 * linear map in s, t serves space and texels alike. unclearPart cuts the quad down in its own
 * space, reusing the single cached texture answer, while shapeOf works from projected corners and
 * records the mapping for the tracker to test tile by tile. The cache must be forgotten before
 * each frame's listing.
 */
#include "renderer/DamageGeometry.h"

#include <cstring>

#include "renderer/ParallelogramSpan.h"
#include "renderer/TextureContent.h"

namespace ge {

namespace {

// The unclear part in s, t across the quad for its texture coordinates:
// what unclearPart answers but for the corners. Sprites of one frame share
// it, so the last answer is kept (for one frame's listing: coverages change
// between frames).
struct TexturePart {
    // Compared by address only, so changed content behind the same pointer goes unnoticed until
    // the cache is cleared. Null matches no coverage, which makes the first lookup compute.
    const TextureCoverage* coverage = nullptr;
    Tex2F t[4];
    int part = -1;
    // Meaningful only while part is 4; the other answers leave old values here.
    float sMin = 0, sMax = 0, tMin = 0, tMax = 0;
};
TexturePart g_lastTexturePart;

int texturePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, TexturePart& out) {
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    auto near = [](float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(scale)); };
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords, &t3 = q.br.texCoords;
    if (!near(t3.u, ts.u + tt.u - t0.u, 1) || !near(t3.v, ts.v + tt.v - t0.v, 1)) return -1;
    // Texels under the quad, one more each side for the filter's reach.
    const float u0 = std::min({t0.u, ts.u, tt.u, t3.u}) * W, u1 = std::max({t0.u, ts.u, tt.u, t3.u}) * W;
    const float v0 = std::min({t0.v, ts.v, tt.v, t3.v}) * H, v1 = std::max({t0.v, ts.v, tt.v, t3.v}) * H;
    const int x0 = static_cast<int>(std::floor(u0)) - 1, x1 = static_cast<int>(std::ceil(u1)) + 1;
    const int y0 = static_cast<int>(std::floor(v0)) - 1, y1 = static_cast<int>(std::ceil(v1)) + 1;
    int box[4];
    if (!coverage.unclearBox(x0, y0, x1, y1, box)) return 0;
    // Filtering lets an unclear texel tint its clear neighbours, so the box grows by one texel
    // each side. In a 64-texel-wide texture drawn whole, 16 to 48 becomes 15 to 49, or s from
    // 15/64 to 49/64.
    const float bx0 = static_cast<float>(box[0] - 1), by0 = static_cast<float>(box[1] - 1);
    const float bx1 = static_cast<float>(box[2] + 1), by1 = static_cast<float>(box[3] + 1);
    // The widened box already spans the quad's texels, so cutting would save nothing.
    if (bx0 <= u0 && by0 <= v0 && bx1 >= u1 && by1 >= v1) return -1;
    // Texels as s, t across the quad: texel = t0 + s (ts - t0) + t (tt - t0).
    const float texOrigin[2] = {t0.u * W, t0.v * H};
    const float texSide1[2] = {(ts.u - t0.u) * W, (ts.v - t0.v) * H};
    const float texSide2[2] = {(tt.u - t0.u) * W, (tt.v - t0.v) * H};
    // With parallel or zero-length texture sides, a texel has no single s, t to map back to.
    if (std::fabs(texSide1[0] * texSide2[1] - texSide2[0] * texSide1[1]) < 1e-6f) return -1;
    ParallelogramSpan across;
    if (!spanOfBox(texOrigin, texSide1, texSide2, bx0, by0, bx1, by1, across)) return 0;
    out.sMin = across.sMin;
    out.sMax = across.sMax;
    out.tMin = across.tMin;
    out.tMax = across.tMax;
    return 4;
}

}  // namespace

bool texCoordsInsideTexture(const V3F_C4B_T2F_Quad& q) {
    constexpr float kSlack = 1e-5f;
    for (const V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        // Written as a negated test so that a NaN coordinate also fails.
        if (!(v->texCoords.u >= -kSlack && v->texCoords.u <= 1 + kSlack && v->texCoords.v >= -kSlack &&
              v->texCoords.v <= 1 + kSlack)) {
            return false;
        }
    }
    return true;
}

// Rounds the edges, not the size: x 10.6 with width 5.5 ends at 16.1, giving pixels 10 to 17, a
// width of 7, where rounding the width alone would give 6.
PixelRect toPixels(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.origin.x)), y0 = static_cast<int>(std::floor(r.origin.y));
    const int x1 = static_cast<int>(std::ceil(r.origin.x + r.size.width));
    const int y1 = static_cast<int>(std::ceil(r.origin.y + r.size.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

int unclearPart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, Vec3 corners[4]) {
    if (!texCoordsInsideTexture(q)) return -1;
    auto near = [](float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(scale)); };
    const Vec3 &p0 = q.tl.vertices, &ps = q.tr.vertices, &pt = q.bl.vertices, &p3 = q.br.vertices;
    // Scales the tolerance to the quad: a 100 x 50 upright one has span 150 and may be off by
    // about 0.015.
    const float span = std::fabs(ps.x - p0.x) + std::fabs(ps.y - p0.y) + std::fabs(pt.x - p0.x) + std::fabs(pt.y - p0.y);
    if (!near(p3.x, ps.x + pt.x - p0.x, span) || !near(p3.y, ps.y + pt.y - p0.y, span) ||
        !near(p3.z, ps.z + pt.z - p0.z, span)) {
        return -1;
    }
    TexturePart& part = g_lastTexturePart;
    const Tex2F t[4] = {q.tl.texCoords, q.tr.texCoords, q.bl.texCoords, q.br.texCoords};
    // Only the texture part is cached; the corners depend on position and are worked out for each
    // quad.
    if (part.coverage != &coverage || std::memcmp(part.t, t, sizeof t) != 0) {
        part.coverage = &coverage;
        std::memcpy(part.t, t, sizeof t);
        part.part = texturePart(q, coverage, part);
    }
    if (part.part != 4) return part.part;
    const float sMin = part.sMin, sMax = part.sMax, tMin = part.tMin, tMax = part.tMax;
    auto at = [&](float s, float t) {
        return Vec3(p0.x + s * (ps.x - p0.x) + t * (pt.x - p0.x), p0.y + s * (ps.y - p0.y) + t * (pt.y - p0.y),
                    p0.z + s * (ps.z - p0.z) + t * (pt.z - p0.z));
    };
    corners[0] = at(sMin, tMin);
    corners[1] = at(sMax, tMin);
    corners[2] = at(sMin, tMax);
    corners[3] = at(sMax, tMax);
    return 4;
}

void forgetLastTexturePart() { g_lastTexturePart = TexturePart{}; }

bool shapeOf(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, GLuint texture, const float* o,
             const float* a, const float* b, const float* d, DamageTracker::Shape& shape) {
    if (!texCoordsInsideTexture(q)) return false;
    const float span = std::fabs(a[0] - o[0]) + std::fabs(a[1] - o[1]) + std::fabs(b[0] - o[0]) + std::fabs(b[1] - o[1]);
    // Looser than unclearPart's test, as these corners have been through the projection: 0.151
    // pixels for a span of 150.
    const float tolerance = 1e-3f * (1.0f + span);
    if (std::fabs(d[0] - (a[0] + b[0] - o[0])) > tolerance || std::fabs(d[1] - (a[1] + b[1] - o[1])) > tolerance) {
        return false;
    }
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords, &t3 = q.br.texCoords;
    if (std::fabs(t3.u - (ts.u + tt.u - t0.u)) > 1e-4f || std::fabs(t3.v - (ts.v + tt.v - t0.v)) > 1e-4f) return false;
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    shape.origin[0] = o[0];
    shape.origin[1] = o[1];
    shape.side1[0] = a[0] - o[0];
    shape.side1[1] = a[1] - o[1];
    shape.side2[0] = b[0] - o[0];
    shape.side2[1] = b[1] - o[1];
    shape.texOrigin[0] = t0.u * W;
    shape.texOrigin[1] = t0.v * H;
    shape.texSide1[0] = (ts.u - t0.u) * W;
    shape.texSide1[1] = (ts.v - t0.v) * H;
    shape.texSide2[0] = (tt.u - t0.u) * W;
    shape.texSide2[1] = (tt.v - t0.v) * H;
    shape.texture = texture;
    // The tracker compares this with the texture's current generation when marking, and falls back
    // to the record's whole bounds if they differ.
    shape.generation = textureContentGeneration(texture);
    return true;
}

}  // namespace ge
