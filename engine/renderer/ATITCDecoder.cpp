#include "renderer/ATITCDecoder.h"

#include <algorithm>

#include "renderer/BlockDecoding.h"

namespace ge {

namespace {

// The colour half of a block: a 5-5-5 colour whose bit 15 picks the mode,
// then a 5-6-5 colour and sixteen 2-bit indices. In the second mode index 0
// is black, written as all-zero bytes (transparent) in the RGB kind.
void decodeAtitcColours(const uint8_t* block, uint8_t rgba[16][4]) {
    uint32_t c0 = blockReadLE16(block);
    uint32_t c1 = blockReadLE16(block + 2);
    BlockRGB first{int((c0 >> 10) & 0x1F) << 3, int((c0 >> 5) & 0x1F) << 3, int(c0 & 0x1F) << 3};
    BlockRGB second = blockExpand565(c1);
    BlockRGB colours[4];
    bool blackFirst = (c0 & 0x8000) != 0;
    if (!blackFirst) {
        colours[0] = first;
        colours[1] = blockTwoThirds(first, second);
        colours[2] = blockTwoThirds(second, first);
        colours[3] = second;
    } else {
        colours[0] = {0, 0, 0};
        colours[1] = {std::max(first.r - second.r / 4, 0), std::max(first.g - second.g / 4, 0),
                      std::max(first.b - second.b / 4, 0)};
        colours[2] = first;
        colours[3] = second;
    }
    blockWriteIndexedColours(colours, blockReadLE32(block + 4), blackFirst ? 0 : -1, rgba);
}

}  // namespace

void decodeATITC(const uint8_t* encoded, uint8_t* out, int width, int height, ATITCDecodeFlag kind) {
    const BlockAlpha alphaKind = kind == ATITCDecodeFlag::ATC_RGB ? BlockAlpha::None
                                 : kind == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA ? BlockAlpha::Explicit
                                                                               : BlockAlpha::Interpolated;
    blockDecodeImage(encoded, out, width, height, alphaKind, decodeAtitcColours);
}

}  // namespace ge
