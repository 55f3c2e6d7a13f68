#include "renderer/QuadPieces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/DamageGeometry.h"

namespace ge {

namespace {

// Smaller quads are drawn whole: their pieces would save little.
constexpr float kMinTexels = 64.0f * 64.0f;
// Cut only when the pieces leave out at least this share of the quad.
constexpr float kMinSaving = 0.25f;
// More pieces than this cost more to set up than they save.
constexpr std::size_t kMaxPieces = 256;

// An area in texels, [x0, x1) x [y0, y1).
struct TexelBox {
    float x0, x1, y0, y1;
};

// a + f (b - a), exact at both ends: pieces on the quad's edge keep its
// corners to the bit.
float along(float a, float b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    return a + f * (b - a);
}

bool sameColour(const V3F_C4B_T2F_Quad& q) {
    return std::memcmp(&q.tl.colors, &q.tr.colors, sizeof(Color4B)) == 0 &&
           std::memcmp(&q.tl.colors, &q.bl.colors, sizeof(Color4B)) == 0 &&
           std::memcmp(&q.tl.colors, &q.br.colors, sizeof(Color4B)) == 0;
}

// The texel boxes that can give colour: each row's runs of blocks that are
// not all clear, a texel wider each side for the filter's reach, cut to the
// quad's texels.
std::vector<TexelBox> reachOfUnclearBlocks(const TextureCoverage& coverage, const TexelBox& quad) {
    constexpr int kBlock = TextureCoverage::kBlock;
    std::vector<TexelBox> boxes;
    const int bx0 = std::max(0, static_cast<int>(std::floor(quad.x0)) / kBlock - 1);
    const int bx1 = std::min(coverage.blocksX - 1, static_cast<int>(std::ceil(quad.x1)) / kBlock + 1);
    const int by0 = std::max(0, static_cast<int>(std::floor(quad.y0)) / kBlock - 1);
    const int by1 = std::min(coverage.blocksY - 1, static_cast<int>(std::ceil(quad.y1)) / kBlock + 1);
    for (int by = by0; by <= by1; ++by) {
        const uint8_t* row = &coverage.blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(coverage.blocksX)];
        for (int bx = bx0; bx <= bx1;) {
            if (row[bx] == TextureCoverage::CLEAR) {
                ++bx;
                continue;
            }
            int end = bx;
            while (end + 1 <= bx1 && row[end + 1] != TextureCoverage::CLEAR) ++end;
            const TexelBox box{std::max(quad.x0, static_cast<float>(bx * kBlock - 1)),
                               std::min(quad.x1, static_cast<float>((end + 1) * kBlock + 1)),
                               std::max(quad.y0, static_cast<float>(by * kBlock - 1)),
                               std::min(quad.y1, static_cast<float>((by + 1) * kBlock + 1))};
            if (box.x0 < box.x1 && box.y0 < box.y1) boxes.push_back(box);
            bx = end + 1;
        }
    }
    return boxes;
}

// The union of the boxes as boxes that do not overlap: bands between the
// boxes' rows, in each the merged spans of the boxes across it; a band with
// the spans of the one below it grows that one's boxes instead.
std::vector<TexelBox> disjointUnion(const std::vector<TexelBox>& boxes) {
    std::vector<float> ys;
    ys.reserve(boxes.size() * 2);
    for (const TexelBox& b : boxes) {
        ys.push_back(b.y0);
        ys.push_back(b.y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<TexelBox> out;
    std::vector<std::pair<float, float>> spans, previous;
    std::size_t previousFirst = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const float y0 = ys[i], y1 = ys[i + 1];
        spans.clear();
        for (const TexelBox& b : boxes) {
            if (b.y0 <= y0 && b.y1 >= y1) spans.emplace_back(b.x0, b.x1);
        }
        std::sort(spans.begin(), spans.end());
        std::size_t merged = 0;
        for (const auto& s : spans) {
            if (merged > 0 && s.first <= spans[merged - 1].second) {
                spans[merged - 1].second = std::max(spans[merged - 1].second, s.second);
            } else {
                spans[merged++] = s;
            }
        }
        spans.resize(merged);
        const bool continues = !spans.empty() && spans == previous && !out.empty() && out.back().y1 == y0;
        if (continues) {
            for (std::size_t k = previousFirst; k < out.size(); ++k) out[k].y1 = y1;
        } else {
            previousFirst = out.size();
            for (const auto& s : spans) out.push_back({s.first, s.second, y0, y1});
        }
        std::swap(previous, spans);
    }
    return out;
}

// Which of u and v runs along s (top-left to top-right) in texture space;
// false when neither does.
bool textureAxes(const V3F_C4B_T2F_Quad& q, bool& sAlongU) {
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords, &t3 = q.br.texCoords;
    sAlongU = t0.v == ts.v && tt.v == t3.v && t0.u == tt.u && ts.u == t3.u;
    const bool sAlongV = t0.u == ts.u && tt.u == t3.u && t0.v == tt.v && ts.v == t3.v;
    return sAlongU != sAlongV;
}

}  // namespace

// The texels between the quad's texture coordinates, along the sides from
// its top-left corner: at least those of the box piecesOnTexture measures.
bool mayHavePieces(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage) {
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords;
    const float du = std::max(std::fabs(ts.u - t0.u), std::fabs(tt.u - t0.u)) * W;
    const float dv = std::max(std::fabs(ts.v - t0.v), std::fabs(tt.v - t0.v)) * H;
    return du * dv >= kMinTexels;
}

bool mayHavePieces(const TextureCoverage& coverage) {
    return static_cast<float>(coverage.width) * static_cast<float>(coverage.height) >= kMinTexels;
}

bool piecesOnTexture(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, std::vector<PieceSpan>& out) {
    bool sAlongU = false;
    if (!texCoordsInsideTexture(q) || !textureAxes(q, sAlongU)) return false;
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords;
    const float W = static_cast<float>(coverage.width), H = static_cast<float>(coverage.height);
    // The texel coordinate that runs along s, and the one along t, at the
    // quad's two ends.
    const float s0 = (sAlongU ? t0.u * W : t0.v * H), s1 = (sAlongU ? ts.u * W : ts.v * H);
    const float r0 = (sAlongU ? t0.v * H : t0.u * W), r1 = (sAlongU ? tt.v * H : tt.u * W);
    if (s0 == s1 || r0 == r1) return false;
    const TexelBox quad = sAlongU ? TexelBox{std::min(s0, s1), std::max(s0, s1), std::min(r0, r1), std::max(r0, r1)}
                                  : TexelBox{std::min(r0, r1), std::max(r0, r1), std::min(s0, s1), std::max(s0, s1)};
    const float quadArea = (quad.x1 - quad.x0) * (quad.y1 - quad.y0);
    if (quadArea < kMinTexels) return false;

    const std::vector<TexelBox> pieces = disjointUnion(reachOfUnclearBlocks(coverage, quad));
    float area = 0;
    for (const TexelBox& b : pieces) area += (b.x1 - b.x0) * (b.y1 - b.y0);
    if (area > (1.0f - kMinSaving) * quadArea || pieces.size() > kMaxPieces) return false;

    // A texel coordinate as a share of the way from one end to the other,
    // exact at the ends.
    const auto share = [](float value, float from, float to) {
        return value == from ? 0.0f : value == to ? 1.0f : (value - from) / (to - from);
    };
    for (const TexelBox& b : pieces) {
        // The box's ends along s and t, in the order the quad runs.
        const float bs0 = sAlongU ? b.x0 : b.y0, bs1 = sAlongU ? b.x1 : b.y1;
        const float br0 = sAlongU ? b.y0 : b.x0, br1 = sAlongU ? b.y1 : b.x1;
        float sa = share(bs0, s0, s1), sb = share(bs1, s0, s1);
        float ta = share(br0, r0, r1), tb = share(br1, r0, r1);
        if (sa > sb) std::swap(sa, sb);
        if (ta > tb) std::swap(ta, tb);
        out.push_back({sa, sb, ta, tb});
    }
    return true;
}

bool placePieces(const V3F_C4B_T2F_Quad& q, const std::vector<PieceSpan>& spans, std::vector<V3F_C4B_T2F_Quad>& out) {
    if (!sameColour(q)) return false;
    const Vec3 &p0 = q.tl.vertices, &ps = q.tr.vertices, &pt = q.bl.vertices, &p3 = q.br.vertices;
    if (p0.z != ps.z || p0.z != pt.z || p0.z != p3.z) return false;
    // Which of x and y runs along s (top-left to top-right) in space.
    const bool sAlongX = p0.y == ps.y && pt.y == p3.y && p0.x == pt.x && ps.x == p3.x;
    const bool sAlongY = p0.x == ps.x && pt.x == p3.x && p0.y == pt.y && ps.y == p3.y;
    bool sAlongU = false;
    if (sAlongX == sAlongY || !textureAxes(q, sAlongU)) return false;
    const Tex2F &t0 = q.tl.texCoords, &ts = q.tr.texCoords, &tt = q.bl.texCoords;
    const auto vertex = [&](float s, float t) {
        V3F_C4B_T2F v;
        v.vertices.x = sAlongX ? along(p0.x, ps.x, s) : along(p0.x, pt.x, t);
        v.vertices.y = sAlongX ? along(p0.y, pt.y, t) : along(p0.y, ps.y, s);
        v.vertices.z = p0.z;
        v.colors = q.tl.colors;
        v.texCoords.u = sAlongU ? along(t0.u, ts.u, s) : along(t0.u, tt.u, t);
        v.texCoords.v = sAlongU ? along(t0.v, tt.v, t) : along(t0.v, ts.v, s);
        return v;
    };
    for (const PieceSpan& span : spans) {
        V3F_C4B_T2F_Quad piece;
        piece.tl = vertex(span.s0, span.t0);
        piece.tr = vertex(span.s1, span.t0);
        piece.bl = vertex(span.s0, span.t1);
        piece.br = vertex(span.s1, span.t1);
        out.push_back(piece);
    }
    return true;
}

bool cutIntoPieces(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage, std::vector<V3F_C4B_T2F_Quad>& out) {
    std::vector<PieceSpan> spans;
    return piecesOnTexture(q, coverage, spans) && placePieces(q, spans, out);
}

}  // namespace ge
