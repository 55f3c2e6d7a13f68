#include "renderer/DamageTracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "renderer/ParallelogramSpan.h"
#include "renderer/TextureContent.h"

namespace ge {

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

void DamageTracker::beginRelist() {
    _current.clear();
    _currentShapes.clear();
}

void DamageTracker::endRelist() {
    std::swap(_previous, _current);
    std::swap(_previousShapes, _currentShapes);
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
    _changedCount = 0;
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
    if (everyTileChanged()) return;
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
                ++_changedCount;
            }
        }
    }
}

void DamageTracker::markChanged(const PixelRect& box) { markRect(box); }

void DamageTracker::markRect(const PixelRect& r) {
    if (everyTileChanged()) return;
    const PixelRect c = r.intersection({0, 0, _width, _height});
    if (c.empty()) return;
    const int x0 = c.x / kTile, x1 = (c.x + c.width - 1) / kTile;
    const int y0 = c.y / kTile, y1 = (c.y + c.height - 1) / kTile;
    for (int ty = y0; ty <= y1; ++ty) {
        uint8_t* row = &_changed[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
        for (int tx = x0; tx <= x1; ++tx) {
            _changedCount += 1 - row[tx];
            row[tx] = 1;
        }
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
        if (everyTileChanged()) return;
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
    for (std::size_t i = 0; i < _previous.size() && !everyTileChanged(); ++i) {
        if (!_used[i]) markRecord(_previous[i], _previousShapes);
    }
}

void DamageTracker::Damage::clear() {
    full = true;
    why = Whole::NO_FRAME_BEFORE;
    rects.clear();
    tighterRects.clear();
    changedTiles = redrawnTiles = totalTiles = 0;
    redrawnArea = 0;
}

DamageTracker::Damage DamageTracker::endFrame(int bufferAge) {
    Damage damage;
    endFrame(bufferAge, damage);
    return damage;
}

void DamageTracker::endFrame(int bufferAge, Damage& damage) {
    damage.clear();
    damage.totalTiles = _tilesX * _tilesY;
    if (_allChanged) {
        std::fill(_changed.begin(), _changed.end(), uint8_t{1});
        _changedCount = _changed.size();
    } else {
        matchRecords();
    }
    damage.changedTiles = static_cast<int>(_changedCount);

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
        // Nothing to redraw: no rectangles, and no pixels.
        if (damage.why == Whole::NOT && damage.redrawnTiles > 0) {
            rectsOf(redraw, _rectWeight, damage.rects, _rectWeight > 0 ? &damage.tighterRects : nullptr);
            if (damage.tighterRects.size() == damage.rects.size()) damage.tighterRects.clear();
            // Each row's tiles to redraw counted (they are 0 or 1), the last
            // column's as wide as it is.
            const int lastWidth = _width - (_tilesX - 1) * kTile;
            for (int ty = 0; ty < _tilesY; ++ty) {
                const uint8_t* row = &redraw[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_tilesX)];
                int full = 0;
                for (int tx = 0; tx + 1 < _tilesX; ++tx) full += row[tx];
                const long long width = static_cast<long long>(full) * kTile + row[_tilesX - 1] * lastWidth;
                damage.redrawnArea += width * std::min(kTile, _height - ty * kTile);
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
        // The oldest buffer takes the newest frame's tiles: no allocation
        // once the history is full.
        if (static_cast<int>(_history.size()) < kHistory) _history.emplace_back();
        std::rotate(_history.begin(), _history.end() - 1, _history.end());
        _history.front() = _changed;
    }
    std::swap(_previous, _current);
    std::swap(_previousShapes, _currentShapes);
    _hasPrevious = true;
}

// The tiles' cover: the rectangles joined while joining two adds no more
// pixels than a rectangle weighs, and until few enough are left.
void DamageTracker::rectsOf(const std::vector<uint8_t>& mask, long long rectWeight, std::vector<PixelRect>& out,
                            std::vector<PixelRect>* tighter) {
    _cover.cover(mask, _tilesX, _tilesY, kTile, _width, _height, static_cast<std::size_t>(_maxRects),
                 rectWeight / (kTile * kTile), out, tighter);
}

}  // namespace ge
