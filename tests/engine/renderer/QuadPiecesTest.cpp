// A quad cut where its texture is clear: the pieces must cover every point
// whose filtered colour takes any texel that is not clear, none twice, with
// the quad's own texture coordinates; quads it cannot cut exactly, or that
// would not gain, stay whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "renderer/QuadPieces.h"
#include "renderer/TextureContent.h"
#include "support/QuadLie.h"

namespace ge {
namespace {

constexpr int kSize = 96;  // texels a side: 6 x 6 blocks

// A mostly clear picture: a diagonal band, and single texels at block
// corners, whose filter reaches into three clear blocks.
std::vector<uint8_t> sparsePicture() {
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    const auto set = [&](int x, int y) {
        uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
        p[0] = p[1] = p[2] = 200;
        p[3] = 255;
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = y / 2; x < y / 2 + 6 && x < kSize; ++x) set(x, y);
    }
    set(47, 16);  // the top-right texel of a block
    set(80, 79);  // the bottom-left texel of a block
    set(95, 0);   // a corner of the picture
    return rgba;
}

bool clearAt(const std::vector<uint8_t>& rgba, int x, int y) {
    x = std::min(std::max(x, 0), kSize - 1);
    y = std::min(std::max(y, 0), kSize - 1);
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
    return (p[0] | p[1] | p[2] | p[3]) == 0;
}

// Whether the bilinear filter at a point (in texels) takes any texel that
// is not clear (the edge clamped).
bool takesColour(const std::vector<uint8_t>& rgba, float u, float v) {
    const int x = static_cast<int>(std::floor(u - 0.5f)), y = static_cast<int>(std::floor(v - 0.5f));
    return !clearAt(rgba, x, y) || !clearAt(rgba, x + 1, y) || !clearAt(rgba, x, y + 1) || !clearAt(rgba, x + 1, y + 1);
}

V3F_C4B_T2F_Quad quadOver(float x0, float y0, float x1, float y1) {
    return test::quadLying(test::Lie::PLAIN, x0, y0, x1, y1);
}

using test::Lie;

V3F_C4B_T2F_Quad lying(Lie lie) { return test::quadLying(lie, 10, 20, 10 + 2 * kSize, 20 + 2 * kSize); }

// Where a point of the quad's space falls on the texture, in texels, by the
// quad's own corners (an axis-aligned rectangle).
void texelAt(const V3F_C4B_T2F_Quad& q, float x, float y, float& u, float& v) {
    const float s = (x - q.tl.vertices.x) / (q.tr.vertices.x - q.tl.vertices.x);
    const float t = (y - q.tl.vertices.y) / (q.bl.vertices.y - q.tl.vertices.y);
    u = (q.tl.texCoords.u + s * (q.tr.texCoords.u - q.tl.texCoords.u) + t * (q.bl.texCoords.u - q.tl.texCoords.u)) * kSize;
    v = (q.tl.texCoords.v + s * (q.tr.texCoords.v - q.tl.texCoords.v) + t * (q.bl.texCoords.v - q.tl.texCoords.v)) * kSize;
}

bool inside(const V3F_C4B_T2F_Quad& piece, float x, float y) {
    const float x0 = std::min(piece.tl.vertices.x, piece.tr.vertices.x);
    const float x1 = std::max(piece.tl.vertices.x, piece.tr.vertices.x);
    const float y0 = std::min(piece.tl.vertices.y, piece.bl.vertices.y);
    const float y1 = std::max(piece.tl.vertices.y, piece.bl.vertices.y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

class QuadPiecesTest : public ::testing::TestWithParam<Lie> {};

TEST_P(QuadPiecesTest, PiecesCoverWhatTakesColourOnceWithTheQuadsTexels) {
    const std::vector<uint8_t> rgba = sparsePicture();
    const TextureCoverage coverage = measureTextureCoverage(rgba.data(), kSize, kSize, kSize * 4, 4, 0);
    const V3F_C4B_T2F_Quad q = lying(GetParam());
    std::vector<V3F_C4B_T2F_Quad> pieces;
    ASSERT_TRUE(cutIntoPieces(q, coverage, pieces));
    ASSERT_FALSE(pieces.empty());

    float area = 0;
    for (const V3F_C4B_T2F_Quad& p : pieces) {
        area += std::fabs((p.tr.vertices.x - p.tl.vertices.x) * (p.bl.vertices.y - p.tl.vertices.y));
        // Each piece is a rectangle with the quad's texture coordinates at
        // its corners, and its colour.
        EXPECT_EQ(p.tl.vertices.y, p.tr.vertices.y);
        EXPECT_EQ(p.tl.vertices.x, p.bl.vertices.x);
        EXPECT_EQ(p.br.vertices.x, p.tr.vertices.x);
        EXPECT_EQ(p.br.vertices.y, p.bl.vertices.y);
        for (const V3F_C4B_T2F* corner : {&p.tl, &p.tr, &p.bl, &p.br}) {
            float u = 0, v = 0;
            texelAt(q, corner->vertices.x, corner->vertices.y, u, v);
            EXPECT_NEAR(corner->texCoords.u * kSize, u, 1e-3f);
            EXPECT_NEAR(corner->texCoords.v * kSize, v, 1e-3f);
            EXPECT_EQ(corner->colors, q.tl.colors);
        }
    }
    // Something is left out: the pieces are worth their cost.
    EXPECT_LT(area, 0.75f * (2 * kSize) * (2 * kSize));

    // Pixel centres of the quad drawn twice its size.
    int missing = 0, twice = 0;
    for (float y = 20.5f; y < 20 + 2 * kSize; y += 1) {
        for (float x = 10.5f; x < 10 + 2 * kSize; x += 1) {
            int under = 0;
            for (const V3F_C4B_T2F_Quad& p : pieces) under += inside(p, x, y) ? 1 : 0;
            float u = 0, v = 0;
            texelAt(q, x, y, u, v);
            if (under > 1) ++twice;
            if (under == 0 && takesColour(rgba, u, v)) ++missing;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
}

INSTANTIATE_TEST_SUITE_P(Lies, QuadPiecesTest, ::testing::Values(Lie::PLAIN, Lie::MIRRORED, Lie::TURNED));

TEST(QuadPiecesCases, QuadsThatStayWhole) {
    const std::vector<uint8_t> sparse = sparsePicture();
    const TextureCoverage coverage = measureTextureCoverage(sparse.data(), kSize, kSize, kSize * 4, 4, 0);
    std::vector<uint8_t> full(kSize * kSize * 4, 255);
    const TextureCoverage opaque = measureTextureCoverage(full.data(), kSize, kSize, kSize * 4, 4, 0);

    struct Case {
        const char* what;
        V3F_C4B_T2F_Quad quad;
        const TextureCoverage* coverage;
    };
    V3F_C4B_T2F_Quad turned = lying(Lie::PLAIN);  // a quarter turn of the corners in space: a diamond
    turned.tl.vertices = Vec3(100, 0, 0);
    turned.tr.vertices = Vec3(200, 100, 0);
    turned.bl.vertices = Vec3(0, 100, 0);
    turned.br.vertices = Vec3(100, 200, 0);
    V3F_C4B_T2F_Quad small = quadOver(0, 0, 20, 20);
    small.tr.texCoords = {0.25f, 1.0f / 6};
    small.br.texCoords = {0.25f, 0};
    small.tl.texCoords = {0, 1.0f / 6};
    V3F_C4B_T2F_Quad repeating = lying(Lie::PLAIN);
    repeating.tr.texCoords.u = repeating.br.texCoords.u = 2;
    V3F_C4B_T2F_Quad shaded = lying(Lie::PLAIN);
    shaded.br.colors = Color4B(255, 0, 0, 255);
    V3F_C4B_T2F_Quad sloped = lying(Lie::PLAIN);
    sloped.tr.vertices.z = sloped.br.vertices.z = 5;
    const Case cases[] = {
        {"turned in space", turned, &coverage},
        {"smaller than four blocks of texels", small, &coverage},
        {"texture coordinates beyond the texture", repeating, &coverage},
        {"colours differing between corners", shaded, &coverage},
        {"not in one plane of constant depth", sloped, &coverage},
        {"nothing clear to leave out", lying(Lie::PLAIN), &opaque},
    };
    for (const Case& c : cases) {
        std::vector<V3F_C4B_T2F_Quad> pieces;
        EXPECT_FALSE(cutIntoPieces(c.quad, *c.coverage, pieces)) << c.what;
        EXPECT_TRUE(pieces.empty()) << c.what;
    }

    // All clear: cut into nothing.
    std::vector<uint8_t> none(kSize * kSize * 4, 0);
    const TextureCoverage clear = measureTextureCoverage(none.data(), kSize, kSize, kSize * 4, 4, 0);
    std::vector<V3F_C4B_T2F_Quad> pieces;
    EXPECT_TRUE(cutIntoPieces(lying(Lie::PLAIN), clear, pieces));
    EXPECT_TRUE(pieces.empty());
}

}  // namespace
}  // namespace ge
