#include "renderer/Occluders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void Occluders::beginFrame() {
    _boxes.clear();
    _kept.clear();
    _indexed = false;
    _work = 0;
}

const Occluders::Part& Occluders::opaquePartOf(GLuint texture, const V3F_C4B_T2F_Quad& q,
                                                const TextureCoverage& coverage) {
    const Tex2F corners[4] = {q.tl.texCoords, q.tr.texCoords, q.bl.texCoords, q.br.texCoords};
    const uint64_t generation = textureContentGeneration(texture);
    LastPart& last = _lastPart;
    if (last.valid && last.texture == texture && last.generation == generation &&
        std::memcmp(last.corners, corners, sizeof corners) == 0) {
        return last.part;
    }
    last.part = _opaqueParts.get(texture, q, [&] { return opaquePart(q, coverage); });
    last.valid = true;
    last.texture = texture;
    last.generation = generation;
    std::memcpy(last.corners, corners, sizeof corners);
    return last.part;
}

void Occluders::addQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage,
                        bool opaque, const float* tl, const float* tr, const float* bl, const float* br) {
    if (!_enabled) return;
    PixelRect pixels;
    if (opaque) {
        pixels = pixelsWithin(tl, tr, bl, br, 0, 1, 0, 1);
    } else {
        if (!coverage || (q.tl.colors.a & q.tr.colors.a & q.bl.colors.a & q.br.colors.a) != 255) return;
        const Part& part = opaquePartOf(texture, q, *coverage);
        if (!part.some) return;
        pixels = pixelsWithin(tl, tr, bl, br, part.s0, part.s1, part.t0, part.t1);
    }
    if (pixels.area() >= kMinBoxPixels) _boxes.push_back({pixels, item});
}

void Occluders::keepQuad(int item, const V3F_C4B_T2F_Quad& q, GLuint texture, const TextureCoverage* coverage,
                        bool opaque, const float* tl, const float* tr, const float* bl, const float* br) {
    if (!_enabled) return;
    Kept k{item, opaque, texture, &q, coverage, {tl[0], tl[1], tr[0], tr[1], bl[0], bl[1], br[0], br[1]}};
    _kept.push_back(k);
}

void Occluders::settle() {
    for (const Kept& k : _kept) {
        addQuad(k.item, *k.quad, k.texture, k.coverage, k.opaque, k.corners, k.corners + 2, k.corners + 4,
                k.corners + 6);
    }
    _kept.clear();
}

// Counting, then filling: the cells' lists lie one after the other in
// _cellBoxes, each in the boxes' order, which is the drawing order.
void Occluders::index() {
    _indexed = true;
    const auto cellOf = [](int pixel) { return pixel >= 0 ? pixel / kCell : -((-pixel + kCell - 1) / kCell); };
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    for (std::size_t i = 0; i < _boxes.size(); ++i) {
        const PixelRect& p = _boxes[i].pixels;
        const int bx0 = cellOf(p.x), by0 = cellOf(p.y);
        const int bx1 = cellOf(p.x + p.width - 1), by1 = cellOf(p.y + p.height - 1);
        if (i == 0) {
            x0 = bx0, y0 = by0, x1 = bx1, y1 = by1;
        } else {
            x0 = std::min(x0, bx0), y0 = std::min(y0, by0), x1 = std::max(x1, bx1), y1 = std::max(y1, by1);
        }
    }
    _grid = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    const std::size_t cells = _boxes.empty() ? 0 : static_cast<std::size_t>(_grid.width) * _grid.height;
    _cellStart.assign(cells + 1, 0);
    const auto forCells = [&](const PixelRect& p, auto&& each) {
        const int cx0 = cellOf(p.x) - x0, cy0 = cellOf(p.y) - y0;
        const int cx1 = cellOf(p.x + p.width - 1) - x0, cy1 = cellOf(p.y + p.height - 1) - y0;
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx) each(static_cast<std::size_t>(cy) * _grid.width + cx);
        }
    };
    for (const Box& box : _boxes) forCells(box.pixels, [&](std::size_t cell) { ++_cellStart[cell + 1]; });
    for (std::size_t c = 0; c < cells; ++c) _cellStart[c + 1] += _cellStart[c];
    _cellBoxes.resize(_cellStart[cells]);
    _cellFill.assign(_cellStart.begin(), _cellStart.end());
    for (std::size_t i = 0; i < _boxes.size(); ++i) {
        forCells(_boxes[i].pixels, [&](std::size_t cell) { _cellBoxes[_cellFill[cell]++] = static_cast<uint32_t>(i); });
    }
    _seen.assign(_boxes.size(), 0);
    _question = 0;
    _workLimit = kWorkPerBox * _boxes.size();
}

void Occluders::boxesOver(int item, const PixelRect& area) {
    _over.clear();
    if (++_question == 0) {  // wrapped: every box unseen again
        std::fill(_seen.begin(), _seen.end(), 0);
        _question = 1;
    }
    const auto cellOf = [](int pixel) { return pixel >= 0 ? pixel / kCell : -((-pixel + kCell - 1) / kCell); };
    const int cx0 = std::max(cellOf(area.x) - _grid.x, 0);
    const int cy0 = std::max(cellOf(area.y) - _grid.y, 0);
    const int cx1 = std::min(cellOf(area.x + area.width - 1) - _grid.x, _grid.width - 1);
    const int cy1 = std::min(cellOf(area.y + area.height - 1) - _grid.y, _grid.height - 1);
    std::size_t looked = 0;
    for (int cy = cy0; cy <= cy1 && looked < kMaxBoxesLooked; ++cy) {
        for (int cx = cx0; cx <= cx1 && looked < kMaxBoxesLooked; ++cx) {
            const std::size_t cell = static_cast<std::size_t>(cy) * _grid.width + cx;
            const uint32_t* first = &_cellBoxes[0] + _cellStart[cell];
            const uint32_t* last = &_cellBoxes[0] + _cellStart[cell + 1];
            // The boxes of later commands only.
            first = std::upper_bound(first, last, item,
                                     [this](int i, uint32_t box) { return i < _boxes[box].item; });
            for (; first != last && looked < kMaxBoxesLooked; ++first) {
                if (_seen[*first] == _question) continue;
                _seen[*first] = _question;
                ++looked;
                const PixelRect over = _boxes[*first].pixels.intersection(area);
                if (over.empty()) continue;
                if (over == area) {  // covers it all: nothing else matters
                    _over.clear();
                    _over.push_back({over, over.area(), 0});
                    _work += looked;
                    return;
                }
                _over.push_back({over, over.area(), static_cast<uint32_t>(_over.size())});
            }
        }
    }
    _work += looked;
    const auto larger = [](const Over& a, const Over& b) { return a.area != b.area ? a.area > b.area : a.order < b.order; };
    if (_over.size() > kMaxBoxesOfACommand) {
        std::partial_sort(_over.begin(), _over.begin() + kMaxBoxesOfACommand, _over.end(), larger);
        _over.resize(kMaxBoxesOfACommand);
    } else {
        std::sort(_over.begin(), _over.end(), larger);
    }
}

// A command costs its quads in each rectangle it touches, and where it is
// not batched with its like, a draw call and a scissor in each too. Drawn
// in parts, each part is a draw call of its own under a scissor of its
// own, sending its quads again, and a batch it leaves is drawn in two
// calls. A command whose parts all go is simply left out.
bool Occluders::partsToDraw(int item, const PixelRect& bounds, int quads, bool batched,
                            const std::vector<PixelRect>& rects, uint64_t touched, const DrawCostModel& model,
                            std::vector<PixelRect>& parts) {
    if (!_enabled || !hasBoxes()) return false;
    if (!_indexed) index();
    if (_work >= _workLimit) return false;
    parts.clear();
    PixelRect area;
    for (std::size_t r = 0; touched != 0; ++r, touched >>= 1) {
        if (!(touched & 1)) continue;
        parts.push_back(rects[r].intersection(bounds));
        area = area.united(parts.back());
    }
    const double whole = totalArea(parts);
    if (whole <= 0) return false;
    const double quadCost = model.quadPixels() * std::max(quads, 0);
    const double partCost = model.callPixels() + model.rectPixels() + quadCost;
    const double asItIs = static_cast<double>(parts.size()) * (batched ? quadCost : partCost);
    const double split = batched ? model.callPixels() : 0;
    boxesOver(item, area);
    if (_over.empty()) return false;
    // Where even one part costs more than all its pixels, only a command
    // wholly covered gains: each of its rectangles under one box.
    if (whole <= partCost + split - asItIs && !(_over.front().pixels == area)) {
        for (const PixelRect& part : parts) {
            const bool covered = std::any_of(_over.begin(), _over.end(),
                                             [&](const Over& o) { return o.pixels.intersection(part) == part; });
            if (!covered) return false;
        }
    }
    // Each box is taken out, the largest first, where the pixels it saves
    // outweigh the parts it adds (a box that only grazes the rectangles is
    // left in).
    for (const Over& box : _over) {
        if (parts.empty()) break;
        _next.clear();
        for (const PixelRect& part : parts) subtract(part, box.pixels, _next);
        _work += parts.size();
        if (_next.size() > kMaxPartsOfACommand) continue;
        const double saved = totalArea(parts) - totalArea(_next);
        const double added = (static_cast<double>(_next.size()) - static_cast<double>(parts.size())) * partCost;
        if (saved > added) parts.swap(_next);
    }
    joinParts(parts);
    const double saved = whole - totalArea(parts);
    const double inParts = parts.empty() ? 0 : static_cast<double>(parts.size()) * partCost + split;
    if (saved <= 0 || saved <= inParts - asItIs) return false;
    _leftOut += saved;
    return true;
}

void Occluders::endFrame() {
    _leftOut = 0;
    _opaqueParts.endFrame();
}

}  // namespace ge
