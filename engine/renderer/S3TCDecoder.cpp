#include "renderer/S3TCDecoder.h"

#include "renderer/BlockDecoding.h"

namespace ge {

namespace {

// The colour half of a block. A DXT1 block whose first colour is not greater
// than the second has three colours, and index 3 is transparent black.
void decodeColours(const uint8_t* block, bool dxt1, uint8_t rgba[16][4]) {
    uint32_t c0 = blockReadLE16(block);
    uint32_t c1 = blockReadLE16(block + 2);
    BlockRGB colours[4];
    colours[0] = blockExpand565(c0);
    colours[1] = blockExpand565(c1);
    bool transparentLast = false;
    if (!dxt1 || c0 > c1) {
        colours[2] = blockTwoThirds(colours[0], colours[1]);
        colours[3] = blockTwoThirds(colours[1], colours[0]);
    } else {
        colours[2] = {(colours[0].r + colours[1].r) / 2, (colours[0].g + colours[1].g) / 2,
                      (colours[0].b + colours[1].b) / 2};
        colours[3] = {0, 0, 0};
        transparentLast = true;
    }
    blockWriteIndexedColours(colours, blockReadLE32(block + 4), transparentLast ? 3 : -1, rgba);
}

}  // namespace

void decodeS3TC(const uint8_t* encoded, uint8_t* out, int width, int height, S3TCDecodeFlag kind) {
    const BlockAlpha alphaKind = kind == S3TCDecodeFlag::DXT1 ? BlockAlpha::None
                                 : kind == S3TCDecodeFlag::DXT3 ? BlockAlpha::Explicit
                                                                : BlockAlpha::Interpolated;
    // DXT1 colour blocks may hold a transparent colour; the others never do.
    blockDecodeImage(encoded, out, width, height, alphaKind, [alphaKind](const uint8_t* block, uint8_t rgba[16][4]) {
        decodeColours(block, alphaKind == BlockAlpha::None, rgba);
    });
}

}  // namespace ge
