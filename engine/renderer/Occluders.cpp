#include "renderer/Occluders.h"

#include <algorithm>
#include <cmath>

#include "renderer/TextureContent.h"

namespace ge {

namespace {

// How far inside its opaque texels a sample must fall: half a texel, which
// a linear filter reads beyond the sample's own, and a little more for the
// rounding of the texture coordinates between the vertices.
constexpr float kTexelMargin = 0.5f + 1.0f / 16.0f;

bool sameTexCoord(const Tex2F& a, const Tex2F& b) { return std::fabs(a.u - b.u) + std::fabs(a.v - b.v) < 1e-6f; }

// Where a side of the quad runs along one axis of the texture: 0 (u), 1 (v);
// -1 along both or neither.
int textureAxisOf(const Tex2F& side) {
    const bool u = side.u != 0, v = side.v != 0;
    return u == v ? -1 : u ? 0 : 1;
}

// The parameters along a side where its texel coordinate lies within
// [lo, hi], given the coordinate at 0 (`at0`) and its change to 1 (`delta`).
bool paramsWithin(float at0, float delta, float lo, float hi, float& p0, float& p1) {
    if (!(hi > lo) || delta == 0) return false;
    float a = (lo - at0) / delta, b = (hi - at0) / delta;
    if (a > b) std::swap(a, b);
    p0 = std::max(a, 0.0f);
    p1 = std::min(b, 1.0f);
    return p1 > p0;
}

// Of `from`, what lies outside `box`, added to `out`: at most four parts.
void subtract(const PixelRect& from, const PixelRect& box, std::vector<PixelRect>& out) {
    const PixelRect cut = from.intersection(box);
    if (cut.empty()) {
        out.push_back(from);
        return;
    }
    const int top = from.y + from.height, cutTop = cut.y + cut.height;
    if (cut.y > from.y) out.push_back({from.x, from.y, from.width, cut.y - from.y});
    if (cutTop < top) out.push_back({from.x, cutTop, from.width, top - cutTop});
    if (cut.x > from.x) out.push_back({from.x, cut.y, cut.x - from.x, cut.height});
    const int right = from.x + from.width, cutRight = cut.x + cut.width;
    if (cutRight < right) out.push_back({cutRight, cut.y, right - cutRight, cut.height});
}

double totalArea(const std::vector<PixelRect>& rects) {
    double area = 0;
    for (const PixelRect& r : rects) area += static_cast<double>(r.area());
    return area;
}

// Parts side by side that make a rectangle together are one part.
void joinParts(std::vector<PixelRect>& parts) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < parts.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < parts.size() && !joined; ++j) {
                PixelRect& a = parts[i];
                const PixelRect& b = parts[j];
                const bool column =
                    a.x == b.x && a.width == b.width && (a.y + a.height == b.y || b.y + b.height == a.y);
                const bool row =
                    a.y == b.y && a.height == b.height && (a.x + a.width == b.x || b.x + b.width == a.x);
                if (!column && !row) continue;
                a = a.united(b);
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
        }
    }
}

}  // namespace

PixelRect Occluders::pixelsWithin(const float* tl, const float* tr, const float* bl, const float* br, float s0,
                                  float s1, float t0, float t1) {
    const bool upright = tl[0] == bl[0] && tr[0] == br[0] && tl[1] == tr[1] && bl[1] == br[1];
    const bool turned = tl[0] == tr[0] && bl[0] == br[0] && tl[1] == bl[1] && tr[1] == br[1];
    if (!upright && !turned) return {};
    // Two opposite corners of the part: bl + s * (br - bl) + t * (tl - bl).
    float corner[2][2];
    const float params[2][2] = {{s0, t0}, {s1, t1}};
    for (int c = 0; c < 2; ++c) {
        for (int axis = 0; axis < 2; ++axis) {
            corner[c][axis] =
                bl[axis] + params[c][0] * (br[axis] - bl[axis]) + params[c][1] * (tl[axis] - bl[axis]);
        }
    }
    const float limit = 1e7f;
    const float x0 = std::max(std::min(corner[0][0], corner[1][0]), -limit);
    const float x1 = std::min(std::max(corner[0][0], corner[1][0]), limit);
    const float y0 = std::max(std::min(corner[0][1], corner[1][1]), -limit);
    const float y1 = std::min(std::max(corner[0][1], corner[1][1]), limit);
    const int left = static_cast<int>(std::ceil(x0)), right = static_cast<int>(std::floor(x1));
    const int bottom = static_cast<int>(std::ceil(y0)), top = static_cast<int>(std::floor(y1));
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
}

// The largest box of opaque texels among those the quad shows, as the
// quad's parameters where every sample reads only those texels.
Occluders::Part Occluders::opaquePart(const V3F_C4B_T2F_Quad& q, const TextureCoverage& coverage) {
    Part part;
    const Tex2F sSide{q.br.texCoords.u - q.bl.texCoords.u, q.br.texCoords.v - q.bl.texCoords.v};
    const Tex2F tSide{q.tl.texCoords.u - q.bl.texCoords.u, q.tl.texCoords.v - q.bl.texCoords.v};
    const Tex2F fourth{q.tl.texCoords.u + sSide.u, q.tl.texCoords.v + sSide.v};
    const int sAxis = textureAxisOf(sSide), tAxis = textureAxisOf(tSide);
    if (!sameTexCoord(fourth, q.tr.texCoords) || sAxis < 0 || tAxis < 0 || sAxis == tAxis) return part;
    const float size[2] = {static_cast<float>(coverage.width), static_cast<float>(coverage.height)};
    float lo[2], hi[2];
    for (int axis = 0; axis < 2; ++axis) {
        const float a = axis == 0 ? q.bl.texCoords.u : q.bl.texCoords.v;
        const float b = a + (axis == 0 ? sSide.u + tSide.u : sSide.v + tSide.v);
        lo[axis] = std::min(a, b) * size[axis];
        hi[axis] = std::max(a, b) * size[axis];
    }
    int box[4];
    if (!coverage.opaqueBox(static_cast<int>(std::floor(lo[0])), static_cast<int>(std::floor(lo[1])),
                            static_cast<int>(std::ceil(hi[0])), static_cast<int>(std::ceil(hi[1])), box)) {
        return part;
    }
    const float at0[2] = {q.bl.texCoords.u * size[0], q.bl.texCoords.v * size[1]};
    const float sDelta = (sAxis == 0 ? sSide.u : sSide.v) * size[sAxis];
    const float tDelta = (tAxis == 0 ? tSide.u : tSide.v) * size[tAxis];
    part.some = paramsWithin(at0[sAxis], sDelta, static_cast<float>(box[sAxis]) + kTexelMargin,
                             static_cast<float>(box[sAxis + 2]) - kTexelMargin, part.s0, part.s1) &&
                paramsWithin(at0[tAxis], tDelta, static_cast<float>(box[tAxis]) + kTexelMargin,
                             static_cast<float>(box[tAxis + 2]) - kTexelMargin, part.t0, part.t1);
    return part;
}

void Occluders::addQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage,
                        bool opaque, const float* tl, const float* tr, const float* bl, const float* br) {
    if (!_enabled) return;
    PixelRect pixels;
    if (opaque) {
        pixels = pixelsWithin(tl, tr, bl, br, 0, 1, 0, 1);
    } else {
        if (!coverage || (q.tl.colors.a & q.tr.colors.a & q.bl.colors.a & q.br.colors.a) != 255) return;
        const Part& part = _opaqueParts.get(texture, q, [&] { return opaquePart(q, *coverage); });
        if (!part.some) return;
        pixels = pixelsWithin(tl, tr, bl, br, part.s0, part.s1, part.t0, part.t1);
    }
    if (!pixels.empty()) _boxes.push_back({pixels, item});
}

bool Occluders::partsToDraw(int item, const PixelRect& bounds, const std::vector<PixelRect>& rects,
                            uint64_t touched, const DrawCostModel& model, std::vector<PixelRect>& parts) {
    if (!_enabled) return false;
    // The boxes of later commands over this one, the largest first: each is
    // taken out where the pixels it saves outweigh the parts it adds (a box
    // that only grazes the rectangles is left in).
    const auto later = std::upper_bound(_boxes.begin(), _boxes.end(), item,
                                        [](int i, const Box& box) { return i < box.item; });
    _over.clear();
    for (auto it = later; it != _boxes.end(); ++it) {
        const PixelRect over = it->pixels.intersection(bounds);
        if (!over.empty()) _over.push_back(over);
    }
    if (_over.empty()) return false;
    std::stable_sort(_over.begin(), _over.end(),
                     [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
    parts.clear();
    for (std::size_t r = 0; touched != 0; ++r, touched >>= 1) {
        if (touched & 1) parts.push_back(rects[r].intersection(bounds));
    }
    const std::size_t rectCount = parts.size();
    const double whole = totalArea(parts);
    // A part is a draw call under a scissor of its own.
    const double partCost = model.callPixels() + model.rectPixels();
    for (const PixelRect& box : _over) {
        _next.clear();
        for (const PixelRect& part : parts) subtract(part, box, _next);
        if (_next.size() > kMaxPartsOfACommand) continue;
        const double saved = totalArea(parts) - totalArea(_next);
        const double added = (static_cast<double>(_next.size()) - static_cast<double>(parts.size())) * partCost;
        if (saved > added) parts.swap(_next);
    }
    joinParts(parts);
    // Drawn on its own besides: not in a batch with its like.
    const double saved = whole - totalArea(parts);
    const double added = (static_cast<double>(parts.size()) - static_cast<double>(rectCount) + 1) * partCost;
    if (saved <= 0 || saved <= added) return false;
    _leftOut += saved;
    return true;
}

void Occluders::endFrame() {
    _leftOut = 0;
    _opaqueParts.endFrame();
}

}  // namespace ge
