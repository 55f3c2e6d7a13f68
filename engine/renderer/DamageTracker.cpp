#include "renderer/DamageTracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "renderer/ParallelogramSpan.h"
#include "renderer/TextureContent.h"

namespace ge {

PixelRect PixelRect::intersection(const PixelRect& o) const {
    const int left = std::max(x, o.x), bottom = std::max(y, o.y);
    const int right = std::min(x + width, o.x + o.width), top = std::min(y + height, o.y + o.height);
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
}

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int left = std::min(x, o.x), bottom = std::min(y, o.y);
    const int right = std::max(x + width, o.x + o.width), top = std::max(y + height, o.y + o.height);
    return {left, bottom, right - left, top - bottom};
}

namespace {

uint32_t slotOf(uint64_t key, std::size_t mask) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<uint32_t>(key & mask);
}

}  // namespace

void DamageTracker::reset() {
    _hasPrevious = false;
    _previous.clear();
    _history.clear();
}

void DamageTracker::beginFrame(int width, int height) {
    if (width != _width || height != _height) {
        _width = std::max(0, width);
        _height = std::max(0, height);
        _tilesX = (_width + kTile - 1) / kTile;
        _tilesY = (_height + kTile - 1) / kTile;
        reset();
    }
    _allChanged = !_hasPrevious;
    _current.clear();
    _currentShapes.clear();
    _changed.assign(static_cast<std::size_t>(_tilesX) * static_cast<std::size_t>(_tilesY), 0);
    _changedCount = 0;
    _saturated = false;
}

void DamageTracker::add(uint64_t key, const PixelRect& bounds, const Shape* shape) {
    const PixelRect clipped = bounds.intersection({0, 0, _width, _height});
    if (clipped.empty()) return;
    int index = -1;
    if (shape) {
        index = static_cast<int>(_currentShapes.size());
        _currentShapes.push_back(*shape);
    }
    _current.push_back({key, clipped, index});
}

// Each tile of the bounds, a pixel wider each side, goes back to s, t and to
// the texels under it (one more each side for the filter's reach); the tile
// is marked when any of them is not clear.
void DamageTracker::markRecord(const Record& record, const std::vector<Shape>& shapes) {
    if (_saturated) return;
    if (record.shape < 0) {
        markRect(record.bounds);
        return;
    }
    const Shape& s = shapes[static_cast<std::size_t>(record.shape)];
    const TextureCoverage* coverage = textureCoverage(s.texture);
    const float det = s.side1[0] * s.side2[1] - s.side2[0] * s.side1[1];
    if (!coverage || textureContentGeneration(s.texture) != s.generation || std::fabs(det) < 1e-6f) {
        markRect(record.bounds);
        return;
    }
    const PixelRect& b = record.bounds;
    const int x0 = b.x / kTile, x1 = (b.x + b.width - 1) / kTile;
    const int y0 = b.y / kTile, y1 = (b.y + b.height - 1) / kTile;
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            uint8_t& tile = _changed[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX) +
                                     static_cast<std::size_t>(tx)];
            if (tile) continue;
            ParallelogramSpan span;
            if (!spanOfBox(s.origin, s.side1, s.side2, static_cast<float>(tx * kTile - 1),
                           static_cast<float>(ty * kTile - 1), static_cast<float>((tx + 1) * kTile + 1),
                           static_cast<float>((ty + 1) * kTile + 1), span)) {
                continue;  // the tile misses the shape
            }
            float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            bool first = true;
            for (float ps : {span.sMin, span.sMax}) {
                for (float pt : {span.tMin, span.tMax}) {
                    const float u = s.texOrigin[0] + ps * s.texSide1[0] + pt * s.texSide2[0];
                    const float v = s.texOrigin[1] + ps * s.texSide1[1] + pt * s.texSide2[1];
                    u0 = first ? u : std::min(u0, u);
                    u1 = first ? u : std::max(u1, u);
                    v0 = first ? v : std::min(v0, v);
                    v1 = first ? v : std::max(v1, v);
                    first = false;
                }
            }
            int box[4];
            if (coverage->unclearBox(static_cast<int>(std::floor(u0)) - 1, static_cast<int>(std::floor(v0)) - 1,
                                     static_cast<int>(std::ceil(u1)) + 2, static_cast<int>(std::ceil(v1)) + 2, box)) {
                tile = 1;
                noteChangedTiles(1);
                if (_saturated) return;
            }
        }
    }
}

void DamageTracker::markChanged(const PixelRect& box) { markRect(box); }

void DamageTracker::markRect(const PixelRect& r) {
    if (_saturated) return;
    const PixelRect c = r.intersection({0, 0, _width, _height});
    if (c.empty()) return;
    const int x0 = c.x / kTile, x1 = (c.x + c.width - 1) / kTile;
    const int y0 = c.y / kTile, y1 = (c.y + c.height - 1) / kTile;
    int added = 0;
    for (int ty = y0; ty <= y1; ++ty) {
        uint8_t* row = &_changed[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
        added += static_cast<int>(std::count(row + x0, row + x1 + 1, uint8_t{0}));
        std::fill(row + x0, row + x1 + 1, uint8_t{1});
    }
    noteChangedTiles(added);
}

// Past the share of the surface that makes a full frame, what else changed
// no longer matters: every tile is taken as changed and nothing more is
// marked. (Older buffers then redraw in full too.)
void DamageTracker::noteChangedTiles(int added) {
    _changedCount += added;
    if (_saturated || static_cast<float>(_changedCount) <= _fullShare * static_cast<float>(_changed.size())) return;
    _saturated = true;
    std::fill(_changed.begin(), _changed.end(), uint8_t{1});
    _changedCount = static_cast<int>(_changed.size());
}

// Pairs the records in order: each record of this frame takes the first
// unused record of the frame before with the same key and bounds that comes
// after the last one taken. Everything left without a pair changed.
void DamageTracker::matchRecords() {
    std::size_t size = 16;
    while (size < _previous.size() * 2) size *= 2;
    const std::size_t mask = size - 1;
    _table.assign(size, 0);
    _next.assign(_previous.size(), 0);
    _used.assign(_previous.size(), 0);
    // Inserted from the back so that each chain runs in rising index order.
    for (std::size_t i = _previous.size(); i-- > 0;) {
        uint32_t slot = slotOf(_previous[i].key, mask);
        while (_table[slot] != 0 && _previous[_table[slot] - 1].key != _previous[i].key) slot = (slot + 1) & mask;
        _next[i] = _table[slot];
        _table[slot] = static_cast<uint32_t>(i + 1);
    }
    _cursor = _table;
    long long last = -1;
    for (const Record& record : _current) {
        uint32_t slot = slotOf(record.key, mask);
        while (_table[slot] != 0 && _previous[_table[slot] - 1].key != record.key) slot = (slot + 1) & mask;
        bool paired = false;
        // Entries at or before the last pair can never pair again: the
        // chain's cursor moves past them.
        uint32_t& cursor = _cursor[slot];
        while (cursor != 0 && static_cast<long long>(cursor - 1) <= last) cursor = _next[cursor - 1];
        for (uint32_t entry = cursor; entry != 0; entry = _next[entry - 1]) {
            const std::size_t index = entry - 1;
            if (_used[index] || !(_previous[index].bounds == record.bounds)) continue;
            _used[index] = 1;
            last = static_cast<long long>(index);
            paired = true;
            break;
        }
        if (!paired) markRecord(record, _currentShapes);
    }
    for (std::size_t i = 0; i < _previous.size(); ++i) {
        if (!_used[i]) markRecord(_previous[i], _previousShapes);
    }
}

DamageTracker::Damage DamageTracker::endFrame(int bufferAge) {
    Damage damage;
    damage.totalTiles = _tilesX * _tilesY;
    if (_allChanged) {
        std::fill(_changed.begin(), _changed.end(), uint8_t{1});
    } else {
        matchRecords();
    }
    damage.changedTiles = static_cast<int>(std::count(_changed.begin(), _changed.end(), uint8_t{1}));

    // The tiles to redraw: this frame's changes and those of the frames the
    // buffer has not seen.
    bool full = _allChanged || bufferAge <= 0 || bufferAge - 1 > static_cast<int>(_history.size());
    if (!full) {
        std::vector<uint8_t>& redraw = _redraw;
        redraw = _changed;
        for (int i = 0; i < bufferAge - 1; ++i) {
            const std::vector<uint8_t>& older = _history[static_cast<std::size_t>(i)];
            for (std::size_t t = 0; t < redraw.size(); ++t) redraw[t] |= older[t];
        }
        damage.rects = rectsOf(redraw);
        // Decided on what the rectangles cover, joined boxes included.
        long long covered = 0;
        for (const PixelRect& r : damage.rects) covered += r.area();
        const long long surface = static_cast<long long>(_width) * _height;
        full = static_cast<double>(covered) > _fullShare * static_cast<double>(surface);
        damage.redrawnTiles = static_cast<int>(std::count(redraw.begin(), redraw.end(), uint8_t{1}));
    }
    if (full) {
        damage.full = true;
        damage.rects.clear();
        damage.redrawnTiles = damage.totalTiles;
    } else {
        damage.full = false;
    }

    // A frame with nothing to redraw is not shown: the back buffer stays
    // what it was, and so does its age.
    if (damage.full || !damage.rects.empty()) {
        _history.insert(_history.begin(), _changed);
        if (static_cast<int>(_history.size()) > kHistory) _history.pop_back();
    }
    std::swap(_previous, _current);
    std::swap(_previousShapes, _currentShapes);
    _hasPrevious = true;
    return damage;
}

namespace {

// A box of tiles, inclusive.
struct Box {
    int x0, x1, y0, y1;
};

long long areaOf(const Box& b) { return static_cast<long long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1); }

Box join(const Box& a, const Box& b) {
    return Box{std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

bool overlaps(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Joins the pair whose joining adds the least area until `limit` boxes are
// left: each join looks at every pair, so callers keep the boxes few.
void joinDownTo(std::vector<Box>& boxes, std::size_t limit) {
    while (boxes.size() > limit) {
        std::size_t bestA = 0, bestB = 1;
        long long bestCost = -1;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                const long long cost = areaOf(join(boxes[a], boxes[b])) - areaOf(boxes[a]) - areaOf(boxes[b]);
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        boxes[bestA] = join(boxes[bestA], boxes[bestB]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

}  // namespace

// Runs of tiles per row, runs of equal extent in rows one above the other
// joined. Scattered changes make many runs: past twice the rectangles
// allowed, the rows are cut into that many bands and each band's changed
// tiles give one box. Then the pair whose joining adds the least area is
// joined until few enough are left, so the work stays bounded by the tiles
// whatever the changes.
std::vector<PixelRect> DamageTracker::rectsOf(const std::vector<uint8_t>& mask) const {
    const std::size_t manyBoxes = 2 * static_cast<std::size_t>(_maxRects);
    std::vector<Box> done;
    std::vector<Box> open;
    std::vector<Box> next;
    for (int ty = 0; ty < _tilesY && done.size() + open.size() <= manyBoxes; ++ty) {
        const uint8_t* row = &mask[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
        next.clear();
        for (int tx = 0; tx < _tilesX;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end + 1 < _tilesX && row[end + 1]) ++end;
            Box run{tx, end, ty, ty};
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->x0 == tx && it->x1 == end) {
                    run.y0 = it->y0;
                    open.erase(it);
                    break;
                }
            }
            next.push_back(run);
            tx = end + 1;
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());

    if (done.size() > manyBoxes) {
        done.clear();
        const int bandRows = std::max(1, (_tilesY + static_cast<int>(manyBoxes) - 1) / static_cast<int>(manyBoxes));
        for (int y0 = 0; y0 < _tilesY; y0 += bandRows) {
            const int y1 = std::min(_tilesY, y0 + bandRows) - 1;
            Box band{_tilesX, -1, _tilesY, -1};
            for (int ty = y0; ty <= y1; ++ty) {
                const uint8_t* row = &mask[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
                for (int tx = 0; tx < _tilesX; ++tx) {
                    if (!row[tx]) continue;
                    band = Box{std::min(band.x0, tx), std::max(band.x1, tx), std::min(band.y0, ty), std::max(band.y1, ty)};
                }
            }
            if (band.x1 >= 0) done.push_back(band);
        }
    }
    joinDownTo(done, static_cast<std::size_t>(_maxRects));

    // Joined boxes may overlap others: those are joined too, so that no pixel
    // lies in two rectangles (what is drawn over the frame once per
    // rectangle would be blended twice there).
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < done.size() && !joined; ++a) {
            for (std::size_t b = a + 1; b < done.size(); ++b) {
                if (!overlaps(done[a], done[b])) continue;
                done[a] = join(done[a], done[b]);
                done.erase(done.begin() + static_cast<std::ptrdiff_t>(b));
                joined = true;
                break;
            }
        }
    }

    std::vector<PixelRect> rects;
    rects.reserve(done.size());
    const PixelRect surface{0, 0, _width, _height};
    for (const Box& r : done) {
        rects.push_back(PixelRect{r.x0 * kTile, r.y0 * kTile, (r.x1 - r.x0 + 1) * kTile, (r.y1 - r.y0 + 1) * kTile}
                            .intersection(surface));
    }
    return rects;
}

}  // namespace ge
