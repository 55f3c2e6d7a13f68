#pragma once
// Rectangles that cover the set tiles of a mask with little else: the
// exact boxes of the tiles (each row's runs, runs one above the other of
// the same extent joined), or where those are more than twice the
// rectangles asked for (scattered changes), the exact boxes of cells of
// 2 x 2 tiles, 4 x 4, ..., so that nothing is stretched further than the
// cell around a set tile. Then the pair whose joining adds the least area is joined
// while that adds at most a given number of tiles, and until few enough
// are left; joined boxes that overlap others are joined with them, so
// that no pixel lies in two rectangles.
//
// Each box keeps the partner whose joining adds the least, so that a join
// weighs again only the pairs it changed: a cover costs about the square
// of the boxes, not their cube, in passes the processor does several
// boxes at a time. Its buffers are kept from one cover to the
// next: once grown, a cover allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/PixelRect.h"

namespace ge {

class TileCover {
public:
    // Before joining, at most this many exact boxes, whatever the
    // rectangles asked for.
    static constexpr int kExactBoxes = 64;

    // The rectangles, in pixels clipped to width x height, over the set
    // tiles of `mask` (columns x rows tiles of `tile` pixels, row by row
    // from the bottom): at most `maxRects`, and two joined while that adds
    // at most `freeTiles` tiles. With `tighter`, also the cover with no
    // free tiles (as if asked with 0), which the joining passes on its way.
    void cover(const std::vector<uint8_t>& mask, int columns, int rows, int tile, int width, int height,
               std::size_t maxRects, long long freeTiles, std::vector<PixelRect>& out,
               std::vector<PixelRect>* tighter = nullptr);

private:
    // A box of tiles (or of cells of tiles), inclusive.
    struct Box {
        int x0, x1, y0, y1;
    };
    bool exactBoxes(const std::vector<uint8_t>& mask, int columns, int rows, std::size_t limit);
    // Joins _boxes; `tight` (where given) gets them as they are where a
    // join adds more than nothing and no more are needed.
    void join(std::size_t limit, long long free, std::vector<Box>* tight);
    static void joinOverlapping(std::vector<Box>& boxes);
    static void toPixels(const std::vector<Box>& boxes, int tile, int width, int height, std::vector<PixelRect>& out);

    std::vector<Box> _boxes, _open, _next, _tight;
    std::vector<uint8_t> _cells, _nextCells;  // a level of cells, and the next one made from it
    // The joining's: the boxes' sides and areas (gone: below zero), what
    // joining a box with each later one adds, and per box its best partner
    // after it and what joining them adds.
    std::vector<float> _x0, _x1, _y0, _y1, _area, _row;
    std::vector<std::size_t> _partner;
    std::vector<float> _partnerAdds;
};

}  // namespace ge
