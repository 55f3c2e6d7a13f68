/*
 * Marks, for each tile of a surface, which rectangles lie over it, one bit each, so that a query
 * joins the bits of a few tiles and tests the rectangles themselves only when some edge falls
 * inside a tile.
 */
#include "renderer/RectTiles.h"

namespace ge {

void RectTiles::index(const std::vector<PixelRect>& rects, int width, int height) {
    _rects = &rects;
    _width = width;
    _height = height;
    _columns = (width + kTile - 1) / kTile;
    const int rows = (height + kTile - 1) / kTile;
    _tiles.assign(static_cast<std::size_t>(_columns) * static_cast<std::size_t>(rows), 0);
    _wholeTiles = true;
    // An edge at the surface's end counts as a tile edge: with a width of 100, a rectangle from 64
    // to 100 still holds every surface pixel of its last tile.
    const auto onTiles = [](int from, int to, int end) { return from % kTile == 0 && (to % kTile == 0 || to == end); };
    const PixelRect surface{0, 0, width, height};
    for (std::size_t i = 0; i < rects.size() && i < kMaxRects; ++i) {
        const PixelRect r = rects[i].intersection(surface);
        if (r.empty()) continue;
        _wholeTiles = _wholeTiles && onTiles(r.x, r.x + r.width, width) && onTiles(r.y, r.y + r.height, height);
        for (int ty = r.y / kTile; ty <= (r.y + r.height - 1) / kTile; ++ty) {
            Set* row = &_tiles[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_columns)];
            for (int tx = r.x / kTile; tx <= (r.x + r.width - 1) / kTile; ++tx) row[tx] |= Set{1} << i;
        }
    }
}

// A tile holds pixels of the area and of a rectangle, not always the same.
RectTiles::Set RectTiles::exactly(Set near, const PixelRect& area) const {
    Set set = 0;
    // The shift ends the loop after the highest candidate.
    for (std::size_t i = 0; near != 0; ++i, near >>= 1) {
        if ((near & 1) && (*_rects)[i].intersects(area)) set |= Set{1} << i;
    }
    return set;
}

}  // namespace ge
