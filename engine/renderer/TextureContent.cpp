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
    entry.generation = ++r.counter;
    entry.hasCoverage = false;
    entry.coverage = TextureCoverage{};
}

uint64_t textureContentGeneration(GLuint name) {
    const Records& r = records();
    return name < r.byName.size() ? r.byName[name].generation : 0;
}

void setTextureCoverage(GLuint name, TextureCoverage coverage) {
    Entry& entry = records().at(name);
    entry.coverage = std::move(coverage);
    entry.hasCoverage = true;
}

const TextureCoverage* textureCoverage(GLuint name) {
    const Records& r = records();
    if (name >= r.byName.size() || !r.byName[name].hasCoverage) return nullptr;
    return &r.byName[name].coverage;
}

bool TextureCoverage::unclearBox(int x0, int y0, int x1, int y1, int box[4]) const {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    if (x0 >= x1 || y0 >= y1) return false;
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
    box[0] = std::max(x0, minX * kBlock);
    box[1] = std::max(y0, minY * kBlock);
    box[2] = std::min(x1, (maxX + 1) * kBlock);
    box[3] = std::min(y1, (maxY + 1) * kBlock);
    return true;
}

// Per block the OR of all its pixels (zero: all clear) and the AND of their
// alpha bits (all set: all opaque, and so none clear).
TextureCoverage measureTextureCoverage(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                                       uint16_t alphaMask) {
    TextureCoverage c;
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel < 2 || bytesPerPixel > 4) return c;
    constexpr int kBlock = TextureCoverage::kBlock;
    c.width = width;
    c.height = height;
    c.blocksX = (width + kBlock - 1) / kBlock;
    c.blocksY = (height + kBlock - 1) / kBlock;
    const uint32_t alpha = bytesPerPixel == 4 ? 0xff000000u : bytesPerPixel == 3 ? 0u : alphaMask;
    const std::size_t count = static_cast<std::size_t>(c.blocksX) * static_cast<std::size_t>(c.blocksY);
    std::vector<uint32_t> ors(count, 0), ands(count, alpha);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const std::size_t blockRow = static_cast<std::size_t>(y / kBlock) * static_cast<std::size_t>(c.blocksX);
        for (int bx = 0; bx < c.blocksX; ++bx) {
            const int end = std::min(width, (bx + 1) * kBlock);
            uint32_t orBits = 0, andBits = alpha;
            if (alpha == 0) {
                break;  // nothing to measure
            } else if (bytesPerPixel == 4) {
                for (int x = bx * kBlock; x < end; ++x) {
                    uint32_t v;
                    std::memcpy(&v, row + static_cast<std::size_t>(x) * 4u, 4);
                    orBits |= v;
                    andBits &= v;
                }
            } else {
                for (int x = bx * kBlock; x < end; ++x) {
                    uint16_t v;
                    std::memcpy(&v, row + static_cast<std::size_t>(x) * 2u, 2);
                    orBits |= v;
                    andBits &= v;
                }
            }
            ors[blockRow + static_cast<std::size_t>(bx)] |= orBits;
            ands[blockRow + static_cast<std::size_t>(bx)] &= andBits;
        }
    }
    c.blocks.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Without alpha bits every texel is opaque, black ones too.
        c.blocks[i] = alpha == 0 || (ands[i] & alpha) == alpha ? TextureCoverage::OPAQUE
                      : ors[i] == 0                            ? TextureCoverage::CLEAR
                                                               : TextureCoverage::MIXED;
    }
    c.opaque = std::all_of(c.blocks.begin(), c.blocks.end(), [](uint8_t b) { return b == TextureCoverage::OPAQUE; });
    return c;
}

}  // namespace ge
