#pragma once
// A frame's rectangles (at most 64) by the tiles of the surface they lie
// over, so that the rectangles an area touches are found in the few tiles
// under it, whatever their number. Rectangles of whole tiles (the damage
// tracker's) hold every pixel of a tile they lie over: the tiles tell
// exactly. Others are checked against the area.
#include <cstdint>
#include <vector>

#include "renderer/PixelRect.h"

namespace ge {

class RectTiles {
public:
    static constexpr int kTile = 32;
    // One bit per rectangle, in their order.
    using Set = uint64_t;
    static constexpr std::size_t kMaxRects = sizeof(Set) * 8;

    // Indexes the rectangles over a surface of that size (those past
    // kMaxRects are left out); `rects` must outlive the index's use.
    void index(const std::vector<PixelRect>& rects, int width, int height);
    void clear() { _rects = nullptr; }
    bool empty() const { return _rects == nullptr; }

    // The tiles an area lies over, inclusive; empty outside the surface.
    struct Span {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        bool empty() const { return x1 < x0; }
    };
    static Span spanOf(const PixelRect& area, int width, int height) {
        const PixelRect a = area.intersection({0, 0, width, height});
        if (a.empty()) return {};
        return {a.x / kTile, (a.x + a.width - 1) / kTile, a.y / kTile, (a.y + a.height - 1) / kTile};
    }

    // The rectangles the area touches.
    Set touching(const PixelRect& area) const {
        if (!_rects) return 0;
        if (_rects->size() == 1) return (*_rects)[0].intersects(area) ? 1 : 0;
        return touching(area, spanOf(area, _width, _height));
    }
    // The same, the area's tiles known (spanOf on the same surface).
    Set touching(const PixelRect& area, const Span& span) const {
        if (!_rects || span.empty()) return 0;
        if (_rects->size() == 1) return (*_rects)[0].intersects(area) ? 1 : 0;
        const Set near = inTiles(span.x0, span.x1, span.y0, span.y1);
        return _wholeTiles ? near : exactly(near, area);
    }

private:
    Set inTiles(int tx0, int tx1, int ty0, int ty1) const {
        Set near = 0;
        for (int ty = ty0; ty <= ty1; ++ty) {
            const Set* row = &_tiles[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_columns)];
            for (int tx = tx0; tx <= tx1; ++tx) near |= row[tx];
        }
        return near;
    }
    Set exactly(Set near, const PixelRect& area) const;

    const std::vector<PixelRect>* _rects = nullptr;
    std::vector<Set> _tiles;
    int _width = 0, _height = 0, _columns = 0;
    bool _wholeTiles = false;
};

}  // namespace ge
