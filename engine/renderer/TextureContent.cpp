/*
 * Records for each GL texture name a generation number and, when known, which parts of the texture
 * are clear or opaque. measureTextureCoverage derives that coverage from pixels,
 * setTextureCoverage stores it, and unclearBox and opaqueBox answer questions about a rectangle
 * from it without the pixels. noteTextureContentChanged drops the stored coverage, so after an
 * upload it has to be called before setTextureCoverage. The records have no lock, so calls that
 * use them must not overlap.
 */
#include "renderer/TextureContent.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ge {

namespace {

struct Entry {
    uint64_t generation = 0;
    bool hasCoverage = false;
    TextureCoverage coverage;
};

struct Records {
    std::vector<Entry> byName;
    uint64_t counter = 0;
    // Grows the table with 64 entries to spare: name 70 on an empty table makes 134 entries, so
    // 133 still fits and 134 grows it again. Growing may move the entries, so references and
    // pointers obtained earlier must not be kept across a call.
    Entry& at(GLuint name) {
        if (name >= byName.size()) byName.resize(static_cast<std::size_t>(name) + 64);
        return byName[name];
    }
};

Records& records() {
    static Records r;
    return r;
}

}  // namespace

void noteTextureContentChanged(GLuint name) {
    Records& r = records();
    Entry& entry = r.at(name);
    // One counter serves all names, so no two changes share a number: changes to textures 5, 9 and
    // 5 give 1, 2 and 3. A name whose content was never noted has 0.
    entry.generation = ++r.counter;
    entry.hasCoverage = false;
    entry.coverage = TextureCoverage{};
}

uint64_t textureContentGeneration(GLuint name) {
    const Records& r = records();
    return name < r.byName.size() ? r.byName[name].generation : 0;
}

// Leaves the generation as it is, since knowing more about the content does not change it.
void setTextureCoverage(GLuint name, TextureCoverage coverage) {
    Entry& entry = records().at(name);
    entry.coverage = std::move(coverage);
    entry.hasCoverage = true;
}

// The pointer leads into the table: it holds only until a larger name makes the table grow or the
// texture's content is noted as changed.
const TextureCoverage* textureCoverage(GLuint name) {
    const Records& r = records();
    if (name >= r.byName.size() || !r.byName[name].hasCoverage) return nullptr;
    return &r.byName[name].coverage;
}

// Finds the bounds of all blocks in the rectangle that are not CLEAR, cut to the rectangle. x1 and
// y1 are exclusive. The box may include clear texels, but no unclear texel of the rectangle lies
// outside it. False, with box untouched, when the rectangle misses the texture or holds only clear
// blocks.
bool TextureCoverage::unclearBox(int x0, int y0, int x1, int y1, int box[4]) const {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    if (x0 >= x1 || y0 >= y1) return false;
    // The last block comes from x1 - 1 because x1 is exclusive: with blocks of 16 texels, x from
    // 10 to 32 covers blocks 0 and 1, not 2.
    const int bx0 = x0 / kBlock, bx1 = (x1 - 1) / kBlock, by0 = y0 / kBlock, by1 = (y1 - 1) / kBlock;
    int minX = bx1 + 1, maxX = -1, minY = by1 + 1, maxY = -1;
    for (int by = by0; by <= by1; ++by) {
        const uint8_t* row = &blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX)];
        for (int bx = bx0; bx <= bx1; ++bx) {
            if (row[bx] == CLEAR) continue;
            minX = std::min(minX, bx);
            maxX = std::max(maxX, bx);
            minY = std::min(minY, by);
            maxY = std::max(maxY, by);
        }
    }
    if (maxX < 0) return false;
    // Block bounds can reach past the rectangle or the texture. With blocks of 16 and x from 10 to
    // 40, an unclear block 0 gives 10 to 16, not 0 to 16.
    box[0] = std::max(x0, minX * kBlock);
    box[1] = std::max(y0, minY * kBlock);
    box[2] = std::min(x1, (maxX + 1) * kBlock);
    box[3] = std::min(y1, (maxY + 1) * kBlock);
    return true;
}

// The largest rectangle under the histogram of opaque cells, row by row.
bool TextureCoverage::opaqueBox(int x0, int y0, int x1, int y1, int box[4]) const {
    if (cells.empty()) return false;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    // Whole cells only; a cell cut by the texture's edge is whole up to it.
    const int cx0 = (x0 + kCell - 1) / kCell, cy0 = (y0 + kCell - 1) / kCell;
    // Starts round up and ends round down, so that no partly covered cell is counted. With cells
    // of 4 and a width of 10, x1 = 9 gives 2 cells, but x1 = 10 gives 3, since the last cell ends
    // with the texture.
    const int cx1 = x1 == width ? (width + kCell - 1) / kCell : x1 / kCell;
    const int cy1 = y1 == height ? (height + kCell - 1) / kCell : y1 / kCell;
    if (cx0 >= cx1 || cy0 >= cy1) return false;
    const int columns = cx1 - cx0;
    // The extra last entry stays 0. It acts as a column of height 0 that empties the stack at the
    // end of each row.
    std::vector<int> heights(static_cast<std::size_t>(columns) + 1, 0);
    std::vector<int> stack;
    long long bestArea = 0;
    int best[4] = {0, 0, 0, 0};
    for (int cy = cy0; cy < cy1; ++cy) {
        for (int i = 0; i < columns; ++i) {
            int& run = heights[static_cast<std::size_t>(i)];
            // The number of opaque cells in a run that ends at this row; one cell that is not
            // opaque starts it again.
            run = isCellOpaque(cx0 + i, cy) ? run + 1 : 0;
        }
        stack.clear();
        for (int i = 0; i <= columns; ++i) {
            const int h = i < columns ? heights[static_cast<std::size_t>(i)] : 0;
            // The stack holds columns of rising height. A column is popped at the first one not
            // higher than it, which fixes its right end; the entry below it fixes the left.
            // Heights 2, 3, 1: at i = 2 the 3 gives area 3 x 1, then the 2 gives 2 x 2 = 4, the
            // best. Of equal heights, the last one popped gets the full width.
            while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= h) {
                const int top = heights[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = static_cast<long long>(top) * (i - left);
                if (area > bestArea) {
                    bestArea = area;
                    best[0] = cx0 + left;
                    best[1] = cy - top + 1;
                    best[2] = cx0 + i;
                    best[3] = cy + 1;
                }
            }
            stack.push_back(i);
        }
    }
    if (bestArea == 0) return false;
    box[0] = std::max(x0, best[0] * kCell);
    box[1] = std::max(y0, best[1] * kCell);
    // An end cell can reach past the texture: cell end 3 is texel 12, cut to 10 in a texture 10
    // wide.
    box[2] = std::min(x1, best[2] * kCell);
    box[3] = std::min(y1, best[3] * kCell);
    return box[0] < box[2] && box[1] < box[3];
}

// Per cell of 4 x 4 pixels the OR of all its pixels (zero: all clear) and
// the AND of their alpha bits (all set: all opaque, and so none clear); a
// block is what its cells are together.
TextureCoverage measureTextureCoverage(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                                       uint16_t alphaMask) {
    TextureCoverage c;
    // Input that cannot be measured returns a coverage without cells, for which opaqueBox is
    // false.
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel < 2 || bytesPerPixel > 4) return c;
    constexpr int kBlock = TextureCoverage::kBlock;
    constexpr int kCell = TextureCoverage::kCell;
    constexpr int kPerBlock = kBlock / kCell;
    c.width = width;
    c.height = height;
    c.blocksX = (width + kBlock - 1) / kBlock;
    c.blocksY = (height + kBlock - 1) / kBlock;
    const int cellsX = (width + kCell - 1) / kCell;
    // Four-byte texels are read as little-endian words, so the fourth byte in memory is the alpha.
    // Two-byte formats pass their own mask, such as 0x000f for RGBA4444, or 0 when they have no
    // alpha.
    const uint32_t alpha = bytesPerPixel == 4 ? 0xff000000u : bytesPerPixel == 3 ? 0u : alphaMask;
    const std::size_t count = static_cast<std::size_t>(c.blocksX) * static_cast<std::size_t>(c.blocksY);
    // Without alpha bits every texel is opaque, black ones too.
    if (alpha == 0) {
        c.blocks.assign(count, TextureCoverage::OPAQUE);
        c.cells.assign(count, 0xffffu);
        c.opaque = true;
        return c;
    }
    // Collects colour bits as well as alpha, so a texel with alpha 0 but some colour left keeps
    // its block from being CLEAR.
    std::vector<uint32_t> ors(count, 0);
    std::vector<uint16_t> cellBits(count, 0);
    const int cellsY = (height + kCell - 1) / kCell;
    const std::size_t cellCount = static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY);
    // Each cell starts as opaque, and any of its rows can clear the flag but not set it again.
    std::vector<uint8_t> cellOpaque(cellCount, 1);
    // The cells with all their texels inside a row, taken a 64-bit word at a
    // time (two texels of four bytes, or four of two): the OR and the AND of
    // the word's lanes are those of the texels'.
    const int wholeCells = width / kCell;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        uint32_t* orRow = &ors[static_cast<std::size_t>(y / kBlock) * static_cast<std::size_t>(c.blocksX)];
        uint8_t* cellRow = &cellOpaque[static_cast<std::size_t>(y / kCell) * static_cast<std::size_t>(cellsX)];
        int cx = 0;
        if (bytesPerPixel == 4) {
            for (; cx < wholeCells; ++cx) {
                uint64_t a, b;
                // memcpy, because a row may start at an address not aligned for 64-bit reads. Only
                // whole cells are read this way, so the 16 bytes stay within the row's texels.
                std::memcpy(&a, row + static_cast<std::size_t>(cx) * 16u, 8);
                std::memcpy(&b, row + static_cast<std::size_t>(cx) * 16u + 8u, 8);
                const uint64_t o = a | b, n = a & b;
                // Folds the upper texel onto the lower one; the cast keeps the low 32 bits, which
                // now stand for all four texels.
                orRow[cx / kPerBlock] |= static_cast<uint32_t>(o | (o >> 32));
                cellRow[cx] &= static_cast<uint8_t>((static_cast<uint32_t>(n & (n >> 32)) & alpha) == alpha);
            }
        } else {
            for (; cx < wholeCells; ++cx) {
                uint64_t a;
                std::memcpy(&a, row + static_cast<std::size_t>(cx) * 8u, 8);
                // Folded twice, from four lanes to two and then to one. With mask 0x000f and alpha
                // values f, f, f, 7, the AND leaves 7, so the cell is not opaque.
                const uint64_t o = a | (a >> 32), n = a & (a >> 32);
                orRow[cx / kPerBlock] |= static_cast<uint32_t>((o | (o >> 16)) & 0xffffu);
                cellRow[cx] &= static_cast<uint8_t>((static_cast<uint32_t>(n & (n >> 16)) & alpha) == alpha);
            }
        }
        // The last cell, cut by the texture's edge, a texel at a time.
        for (; cx < cellsX; ++cx) {
            const int end = std::min(width, (cx + 1) * kCell);
            uint32_t orBits = 0, andBits = alpha;
            for (int x = cx * kCell; x < end; ++x) {
                uint32_t v;
                if (bytesPerPixel == 4) {
                    std::memcpy(&v, row + static_cast<std::size_t>(x) * 4u, 4);
                } else {
                    uint16_t half;
                    std::memcpy(&half, row + static_cast<std::size_t>(x) * 2u, 2);
                    v = half;
                }
                orBits |= v;
                andBits &= v;
            }
            orRow[cx / kPerBlock] |= orBits;
            if ((andBits & alpha) != alpha) cellRow[cx] = 0;
        }
    }
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            const std::size_t cell =
                static_cast<std::size_t>(cy) * static_cast<std::size_t>(cellsX) + static_cast<std::size_t>(cx);
            const std::size_t block = static_cast<std::size_t>(cy / kPerBlock) * static_cast<std::size_t>(c.blocksX) +
                                      static_cast<std::size_t>(cx / kPerBlock);
            // Cells are numbered row by row inside their block. With four cells a side, cell (5,
            // 2) lies in block (1, 0) as bit 2 x 4 + 1 = 9.
            const auto bit = static_cast<uint16_t>(1u << ((cy % kPerBlock) * kPerBlock + cx % kPerBlock));
            if (cellOpaque[cell]) cellBits[block] = static_cast<uint16_t>(cellBits[block] | bit);
        }
    }
    c.blocks.resize(count);
    for (int by = 0; by < c.blocksY; ++by) {
        for (int bx = 0; bx < c.blocksX; ++bx) {
            const std::size_t i =
                static_cast<std::size_t>(by) * static_cast<std::size_t>(c.blocksX) + static_cast<std::size_t>(bx);
            // The cells a block has inside the texture.
            const int wide = std::min(kPerBlock, cellsX - bx * kPerBlock);
            const int high = std::min(kPerBlock, cellsY - by * kPerBlock);
            uint16_t all = 0;
            // The bits a full block would have, leaving out cells beyond the texture's edge. With
            // four cells a side, a block only 2 cells wide gives 0x3333; compared with 0xffff, an
            // opaque block at the edge would count as MIXED.
            for (int y = 0; y < high; ++y) all = static_cast<uint16_t>(all | (((1u << wide) - 1u) << (y * kPerBlock)));
            c.blocks[i] = cellBits[i] == all ? TextureCoverage::OPAQUE
                          : ors[i] == 0      ? TextureCoverage::CLEAR
                                             : TextureCoverage::MIXED;
        }
    }
    c.cells = std::move(cellBits);
    c.opaque = std::all_of(c.blocks.begin(), c.blocks.end(), [](uint8_t b) { return b == TextureCoverage::OPAQUE; });
    return c;
}

}  // namespace ge
