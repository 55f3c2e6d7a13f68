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
    _marked = false;
    _current.clear();
    _currentShapes.clear();
    _changed.assign(static_cast<std::size_t>(_tilesX) * static_cast<std::size_t>(_tilesY), 0);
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
            }
        }
    }
}

void DamageTracker::markChanged(const PixelRect& box) { markRect(box); }

void DamageTracker::markRect(const PixelRect& r) {
    const PixelRect c = r.intersection({0, 0, _width, _height});
    if (c.empty()) return;
    const int x0 = c.x / kTile, x1 = (c.x + c.width - 1) / kTile;
    const int y0 = c.y / kTile, y1 = (c.y + c.height - 1) / kTile;
    for (int ty = y0; ty <= y1; ++ty) {
        uint8_t* row = &_changed[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
        std::fill(row + x0, row + x1 + 1, uint8_t{1});
    }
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
    if (_allChanged) {
        damage.why = _marked ? Whole::MARKED : Whole::NO_FRAME_BEFORE;
    } else if (bufferAge <= 0 || bufferAge - 1 > static_cast<int>(_history.size())) {
        damage.why = Whole::BUFFER_AGE;
    } else {
        std::vector<uint8_t>& redraw = _redraw;
        redraw = _changed;
        for (int i = 0; i < bufferAge - 1; ++i) {
            const std::vector<uint8_t>& older = _history[static_cast<std::size_t>(i)];
            for (std::size_t t = 0; t < redraw.size(); ++t) redraw[t] |= older[t];
        }
        damage.redrawnTiles = static_cast<int>(std::count(redraw.begin(), redraw.end(), uint8_t{1}));
        damage.why = damage.redrawnTiles == damage.totalTiles ? Whole::EVERY_TILE : Whole::NOT;
        if (damage.why == Whole::NOT) {
            damage.rects = rectsOf(redraw, _rectWeight);
            if (_rectWeight > 0) {
                damage.tighterRects = rectsOf(redraw, 0);
                if (damage.tighterRects.size() == damage.rects.size()) damage.tighterRects.clear();
            }
            for (int ty = 0; ty < _tilesY; ++ty) {
                const int rows = std::min(kTile, _height - ty * kTile);
                for (int tx = 0; tx < _tilesX; ++tx) {
                    if (!redraw[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX) +
                                static_cast<std::size_t>(tx)]) {
                        continue;
                    }
                    damage.redrawnArea += static_cast<long long>(std::min(kTile, _width - tx * kTile)) * rows;
                }
            }
        }
    }
    damage.full = damage.why != Whole::NOT;
    if (damage.full) {
        damage.redrawnTiles = damage.totalTiles;
        damage.redrawnArea = static_cast<long long>(_width) * _height;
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

// A box of tiles (or of cells of tiles), inclusive.
struct Box {
    int x0, x1, y0, y1;
};

long long areaOf(const Box& b) { return static_cast<long long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1); }

Box united(const Box& a, const Box& b) {
    return Box{std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

bool overlaps(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The exact boxes of a mask of columns x rows: each row's runs, a run of
// the same extent as one in the row below growing that one's box. Stops
// past `limit` boxes (false).
bool exactBoxes(const std::vector<uint8_t>& mask, int columns, int rows, std::size_t limit, std::vector<Box>& done) {
    done.clear();
    std::vector<Box> open, next;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = &mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns)];
        next.clear();
        for (int x = 0; x < columns;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < columns && row[end + 1]) ++end;
            Box run{x, end, y, y};
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->x0 == x && it->x1 == end) {
                    run.y0 = it->y0;
                    open.erase(it);
                    break;
                }
            }
            next.push_back(run);
            x = end + 1;
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
        if (done.size() + open.size() > limit) return false;
    }
    done.insert(done.end(), open.begin(), open.end());
    return done.size() <= limit;
}

// Joins the pair whose joining adds the least area (in tiles) while that
// is at most `free` or more than `limit` boxes are left. The added area of
// every pair is kept and only the joined box's pairs weighed again: a join
// costs a pass over the pairs.
void join(std::vector<Box>& boxes, std::size_t limit, long long free) {
    const std::size_t n = boxes.size();
    if (n <= 1 || (n <= limit && free <= 0)) return;
    const auto added = [&](std::size_t a, std::size_t b) {
        return areaOf(united(boxes[a], boxes[b])) - areaOf(boxes[a]) - areaOf(boxes[b]);
    };
    std::vector<long long> cost(n * n, 0);
    std::vector<uint8_t> alive(n, 1);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) cost[a * n + b] = added(a, b);
    }
    for (std::size_t left = n; left > 1; --left) {
        std::size_t bestA = 0, bestB = 0;
        long long best = -1;
        for (std::size_t a = 0; a < n; ++a) {
            if (!alive[a]) continue;
            for (std::size_t b = a + 1; b < n; ++b) {
                if (alive[b] && (best < 0 || cost[a * n + b] < best)) {
                    best = cost[a * n + b];
                    bestA = a;
                    bestB = b;
                }
            }
        }
        if (left <= limit && best > free) break;
        boxes[bestA] = united(boxes[bestA], boxes[bestB]);
        alive[bestB] = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (!alive[c] || c == bestA) continue;
            cost[std::min(c, bestA) * n + std::max(c, bestA)] = added(std::min(c, bestA), std::max(c, bestA));
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (alive[i]) boxes[kept++] = boxes[i];
    }
    boxes.resize(kept);
}

}  // namespace

// The exact boxes of the changed tiles; where they are too many to join
// pair by pair (scattered changes), the exact boxes of cells of 2 x 2
// tiles, 4 x 4, ..., so that nothing is stretched further than the cell
// around a change. Then the pair whose joining adds the least area is
// joined while that costs less than the rectangle it saves, and until few
// enough are left.
std::vector<PixelRect> DamageTracker::rectsOf(const std::vector<uint8_t>& mask, long long rectWeight) const {
    const std::size_t exactLimit = static_cast<std::size_t>(kExactBoxes);
    std::vector<Box> done;
    int cell = 1;
    std::vector<uint8_t> cells;
    for (;;) {
        const int columns = (_tilesX + cell - 1) / cell, rows = (_tilesY + cell - 1) / cell;
        const std::vector<uint8_t>* grid = &mask;
        if (cell > 1) {
            cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
            for (int ty = 0; ty < _tilesY; ++ty) {
                for (int tx = 0; tx < _tilesX; ++tx) {
                    if (mask[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX) +
                             static_cast<std::size_t>(tx)]) {
                        cells[static_cast<std::size_t>(ty / cell) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(tx / cell)] = 1;
                    }
                }
            }
            grid = &cells;
        }
        if (exactBoxes(*grid, columns, rows, exactLimit, done) || (columns <= 1 && rows <= 1)) break;
        cell *= 2;
    }
    for (Box& b : done) b = Box{b.x0 * cell, std::min(_tilesX - 1, (b.x1 + 1) * cell - 1), b.y0 * cell,
                                std::min(_tilesY - 1, (b.y1 + 1) * cell - 1)};
    join(done, static_cast<std::size_t>(_maxRects), rectWeight / (kTile * kTile));

    // Joined boxes may overlap others: those are joined too, so that no pixel
    // lies in two rectangles (what is drawn over the frame once per
    // rectangle would be blended twice there).
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < done.size() && !joined; ++a) {
            for (std::size_t b = a + 1; b < done.size(); ++b) {
                if (!overlaps(done[a], done[b])) continue;
                done[a] = united(done[a], done[b]);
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
