// The software texture decoders and the TGA loader at their edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/ATITCDecoder.h"
#include "renderer/ETC1Decoder.h"
#include "renderer/PVRTCDecoder.h"
#include "renderer/S3TCDecoder.h"
#include "renderer/TGALoader.h"

namespace ge {
namespace {

using RGBA = std::array<uint8_t, 4>;

RGBA pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A DXT1 block: red and blue, every pixel index 2.
const uint8_t kDXT1Block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA};

// Only whole 4 x 4 blocks are written: a level below 4 pixels, and the
// columns and rows of a partial block, keep what the buffer held.
TEST(S3TCDecoderTest, WritesWholeBlocksOnly) {
    std::vector<uint8_t> small(2 * 2 * 4, 0xEE);
    decodeS3TC(kDXT1Block, small.data(), 2, 2, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(small, std::vector<uint8_t>(16, 0xEE));

    std::vector<uint8_t> wide(6 * 5 * 4, 0xEE);
    decodeS3TC(kDXT1Block, wide.data(), 6, 5, S3TCDecodeFlag::DXT1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const RGBA expected = x < 4 && y < 4 ? RGBA{162, 0, 81, 255} : RGBA{0xEE, 0xEE, 0xEE, 0xEE};
            EXPECT_EQ(pixel(wide, 6, x, y), expected) << x << "," << y;
        }
    }
}

// Equal DXT5 endpoints take the form with 0 and 255 at indices 6 and 7.
TEST(S3TCDecoderTest, Dxt5EqualEndpoints) {
    uint8_t block[16] = {90, 90};
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) indices |= uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(indices >> (8 * i));
    std::memcpy(block + 8, kDXT1Block, 8);
    std::vector<uint8_t> out(4 * 4 * 4);
    decodeS3TC(block, out.data(), 4, 4, S3TCDecodeFlag::DXT5);
    const int expected[8] = {90, 90, 90, 90, 90, 90, 0, 255};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(out, 4, i % 4, i / 4)[3], expected[i % 8]) << i;
}

// The first colour minus a quarter of the second stops at 0.
TEST(ATITCDecoderTest, DifferenceEntryStopsAtZero) {
    // Mode 1, c0 = (1, 31, 0) in 5-5-5, c1 = white; every pixel index 1.
    const uint16_t c0 = 0x8000 | (1 << 10) | (31 << 5);
    const uint8_t block[8] = {uint8_t(c0), uint8_t(c0 >> 8), 0xFF, 0xFF, 0x55, 0x55, 0x55, 0x55};
    std::vector<uint8_t> out(4 * 4 * 4);
    decodeATITC(block, out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
    // 8 - 255 / 4 and 0 - 62 stop at 0; 248 - 63 = 185.
    EXPECT_EQ(pixel(out, 4, 3, 3), (RGBA{0, 185, 0, 255}));
}

TEST(ETC1DecoderTest, PixelSizesAndStride) {
    // Individual mode, both base colours (0x8, 0x4, 0xC) * 17, table 0, every
    // pixel value 1 (+8).
    const uint8_t block[8] = {0x88, 0x44, 0xCC, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    const uint8_t rgb[3] = {136 + 8, 68 + 8, 204 + 8};

    std::vector<uint8_t> out(3 * 10, 0xEE);  // 3 x 3 pixels, rows 10 bytes apart
    ASSERT_EQ(decodeETC1Image(block, out.data(), 3, 3, 3, 10), 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(out[size_t(y) * 10 + size_t(x) * 3 + size_t(c)], rgb[c]);
        EXPECT_EQ(out[size_t(y) * 10 + 9], 0xEE) << "row " << y << " padding";
    }

    uint16_t packed[4 * 4];
    ASSERT_EQ(decodeETC1Image(block, reinterpret_cast<uint8_t*>(packed), 4, 4, 2, 8), 0);
    const uint16_t expected = uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
    for (uint16_t v : packed) EXPECT_EQ(v, expected);

    EXPECT_EQ(decodeETC1Image(block, out.data(), 1, 1, 4, 4), -1);
}

// Differential mode: the second colour adds a signed 3-bit difference to the
// first, wrapping within 5 bits; the flip bit splits the block top and bottom.
TEST(ETC1DecoderTest, DifferentialModeAndFlip) {
    // Red: 31 then +1 (wraps to 0); green: 0 then -4 (wraps to 28); blue: 16
    // then +3 = 19. Tables 0 and 1; differential and flip set; every pixel
    // value 0 (+2, then +5).
    const uint8_t block[8] = {(31 << 3) | 1, (0 << 3) | 4, (16 << 3) | 3, (0 << 5) | (1 << 2) | 3, 0, 0, 0, 0};
    std::vector<uint8_t> out(4 * 4 * 3);
    ASSERT_EQ(decodeETC1Image(block, out.data(), 4, 4, 3, 12), 0);
    const uint8_t top[3] = {255, 2, 132 + 2};          // 31, 0 and 16 to 8 bits, + 2
    const uint8_t bottom[3] = {5, 231 + 5, 156 + 5};   // 0, 28 and 19 to 8 bits, + 5
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[size_t(y) * 12 + size_t(x) * 3 + size_t(c)], (y < 2 ? top : bottom)[c]) << x << "," << y;
}

TEST(ETC1DecoderTest, PkmHeaderChecks) {
    struct Case {
        const char* what;
        std::array<uint8_t, 16> header;
        bool valid;
    } cases[] = {
        {"7 x 3 in 8 x 4", {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 4, 0, 7, 0, 3}, true},
        {"exact", {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 4, 0, 8, 0, 4}, true},
        {"wrong magic", {'P', 'K', 'M', ' ', '2', '0', 0, 0, 0, 8, 0, 4, 0, 8, 0, 4}, false},
        {"format 1", {'P', 'K', 'M', ' ', '1', '0', 0, 1, 0, 8, 0, 4, 0, 8, 0, 4}, false},
        {"encoded below real", {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 4, 0, 9, 0, 4}, false},
        {"encoded 4 above real", {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 8, 0, 4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidPKMHeader(c.header.data()), c.valid) << c.what;
    EXPECT_EQ(getPKMWidth(cases[0].header.data()), 7);
    EXPECT_EQ(getPKMHeight(cases[0].header.data()), 3);
}

// 2-bit PVRTC words in interpolated mode: the pixels with (x ^ y) even carry
// 2-bit values (here 3 in rows 0 and 2, 0 in rows 1 and 3); the others take
// the mean of their neighbours: all four, the horizontal or the vertical ones.
TEST(PVRTCDecoderTest, TwoBitInterpolatedModes) {
    // Colour A opaque red, colour B opaque blue, modulation mode bit set.
    const uint32_t colours = (0x8000u | 31u) << 16 | (0x8000u | (31u << 10)) | 1u;
    struct Case {
        const char* what;
        uint32_t modulation;
        // Weight of B in eighths by (row % 2, x % 2).
        int weights[2][2];
    } cases[] = {
        {"both directions", 0x00FF00FE, {{8, 4}, {4, 0}}},
        {"horizontal only", 0x00EF00FF, {{8, 8}, {0, 0}}},
        {"vertical only", 0x00FF00FF, {{8, 0}, {8, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> words;
        for (int i = 0; i < 4; ++i)
            for (uint32_t v : {c.modulation, colours})
                for (int b = 0; b < 4; ++b) words.push_back(uint8_t(v >> (8 * b)));
        ASSERT_EQ(words.size(), pvrtcLevelSize(16, 8, true));
        std::vector<uint8_t> out(16 * 8 * 4);
        decodePVRTC(words.data(), 16, 8, out.data(), true);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int w = c.weights[y % 2][x % 2];
                const RGBA expected{uint8_t(255 * (8 - w) / 8), 0, uint8_t(255 * w / 8), 255};
                EXPECT_EQ(pixel(out, 16, x, y), expected) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(PVRTCDecoderTest, LevelSizeHasAtLeastTwoByTwoWords) {
    EXPECT_EQ(pvrtcLevelSize(8, 8, false), 2u * 2 * 8);
    EXPECT_EQ(pvrtcLevelSize(1, 1, false), 2u * 2 * 8);
    EXPECT_EQ(pvrtcLevelSize(32, 16, false), 8u * 4 * 8);
    EXPECT_EQ(pvrtcLevelSize(32, 16, true), 4u * 4 * 8);
    EXPECT_EQ(pvrtcLevelSize(8, 4, true), 2u * 2 * 8);
}

// ------------------------------------------------------------------ TGA

std::vector<uint8_t> tgaFile(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor,
                             const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = type;
    bytes[12] = uint8_t(width);
    bytes[13] = uint8_t(uint16_t(width) >> 8);
    bytes[14] = uint8_t(height);
    bytes[15] = uint8_t(uint16_t(height) >> 8);
    bytes[16] = depth;
    bytes[17] = descriptor;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

struct FreeTGA {
    void operator()(TGAImage* tga) const {
        if (tga == nullptr) return;
        std::free(tga->imageData);
        std::free(tga);
    }
};

TEST(TGALoaderTest, Statuses) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
    } cases[] = {
        {"17 bytes", std::vector<uint8_t>(17, 0), TGA_ERROR_MEMORY},
        {"colour-mapped", tgaFile(1, 1, 1, 8, 0, {0}), TGA_ERROR_INDEXED_COLOR},
        {"run-length grey", tgaFile(11, 1, 1, 8, 0, {0, 0}), TGA_ERROR_COMPRESSED_FILE},
        {"depth 12", tgaFile(2, 1, 1, 12, 0, {0, 0}), TGA_ERROR_COMPRESSED_FILE},
        {"negative width", tgaFile(2, -1, 1, 8, 0, {0}), TGA_ERROR_MEMORY},
        {"zero height", tgaFile(2, 1, 0, 8, 0, {0}), TGA_ERROR_MEMORY},
        {"pixels cut", tgaFile(2, 2, 2, 24, 0, std::vector<uint8_t>(11, 0)), TGA_ERROR_READING_FILE},
        {"run cut", tgaFile(10, 2, 1, 24, 0, {0x81, 1, 2}), TGA_ERROR_READING_FILE},
        {"raw packet cut", tgaFile(10, 2, 1, 24, 0, {0x01, 1, 2, 3, 4}), TGA_ERROR_READING_FILE},
        {"pixels missing after the packets", tgaFile(10, 3, 1, 8, 0, {0x80, 1}), TGA_ERROR_READING_FILE},
        {"whole", tgaFile(2, 2, 2, 24, 0, std::vector<uint8_t>(12, 0)), TGA_OK},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TGAImage, FreeTGA> tga(loadTGA(c.bytes.data(), ssize_t(c.bytes.size())));
        ASSERT_NE(tga, nullptr) << c.what;
        EXPECT_EQ(tga->status, c.status) << c.what;
    }
    EXPECT_EQ(loadTGA(nullptr, 100), nullptr);
}

TEST(TGALoaderTest, RunsAndRawPacketsAreCutToThePixelsLeft) {
    // 5 pixels: a run of 3, then a raw packet of 4 of which 2 fit.
    std::unique_ptr<TGAImage, FreeTGA> tga;
    const std::vector<uint8_t> bytes = tgaFile(10, 5, 1, 8, 0x20, {0x82, 7, 0x03, 1, 2, 3, 4});
    tga.reset(loadTGA(bytes.data(), ssize_t(bytes.size())));
    ASSERT_EQ(tga->status, TGA_OK);
    EXPECT_EQ(std::vector<uint8_t>(tga->imageData, tga->imageData + 5), (std::vector<uint8_t>{7, 7, 7, 1, 2}));
}

// 16-bit pixels without alpha bits in the descriptor are opaque.
TEST(TGALoaderTest, SixteenBitAlphaFollowsTheDescriptor) {
    const std::vector<uint8_t> pixels = {0x1F, 0x00};  // blue, top bit clear
    for (uint8_t alphaBits : {0, 1}) {
        const std::vector<uint8_t> bytes = tgaFile(2, 1, 1, 16, alphaBits, pixels);
        std::unique_ptr<TGAImage, FreeTGA> tga(loadTGA(bytes.data(), ssize_t(bytes.size())));
        ASSERT_EQ(tga->status, TGA_OK);
        uint16_t value;
        std::memcpy(&value, tga->imageData, 2);
        EXPECT_EQ(value, alphaBits ? 0x003E : 0x003F);
    }
}

}  // namespace
}  // namespace ge
