// What a later quad covers whatever was under it: the largest box of
// opaque texels a texture has in a region, the pixels of a quad whose every
// sample reads only opaque texels (however the quad lies on its texture),
// and the parts of a command's rectangles left to draw around such boxes,
// taken out only where that pays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "renderer/Occluders.h"
#include "renderer/TextureContent.h"
#include "support/QuadLie.h"

namespace ge {
namespace {

// A picture of w x h texels, opaque inside [x0, x1) x [y0, y1), clear
// elsewhere.
struct OpaqueInside {
    int w, h;
    std::vector<uint8_t> rgba;
    TextureCoverage coverage;

    OpaqueInside(int width, int height, int x0, int y0, int x1, int y1) : w(width), h(height) {
        rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = 90, p[1] = 160, p[2] = 220, p[3] = 255;
            }
        }
        coverage = measureTextureCoverage(rgba.data(), w, h, w * 4, 4, 0);
    }
    bool opaqueAt(int x, int y) const {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 255;
    }
};

TEST(OccludersTest, TheLargestBoxOfWholeOpaqueCells) {
    struct Case {
        const char* what;
        OpaqueInside picture;
        int region[4];  // x0, y0, x1, y1
        bool some;
        int box[4];
    };
    const Case cases[] = {
        {"opaque inside a clear border", OpaqueInside(40, 24, 3, 5, 37, 24), {0, 0, 40, 24}, true, {4, 8, 36, 24}},
        {"a region inside the opaque part", OpaqueInside(40, 24, 3, 5, 37, 24), {10, 9, 30, 23}, true, {12, 12, 28, 20}},
        {"a cell cut by the texture's edge", OpaqueInside(18, 18, 0, 0, 18, 18), {0, 0, 18, 18}, true, {0, 0, 18, 18}},
        {"nothing opaque", OpaqueInside(32, 32, 0, 0, 0, 0), {0, 0, 32, 32}, false, {}},
        {"opaque only where no whole cell is", OpaqueInside(32, 32, 2, 2, 6, 30), {0, 0, 32, 32}, false, {}},
    };
    for (const Case& c : cases) {
        int box[4] = {};
        ASSERT_EQ(c.picture.coverage.opaqueBox(c.region[0], c.region[1], c.region[2], c.region[3], box), c.some)
            << c.what;
        if (!c.some) continue;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]) << c.what << ", side " << i;
    }
    // Of an L, the longer arm.
    OpaqueInside l(64, 64, 0, 0, 64, 16);
    for (int y = 16; y < 64; ++y) {
        for (int x = 0; x < 8; ++x) l.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3] = 255;
    }
    l.coverage = measureTextureCoverage(l.rgba.data(), 64, 64, 64 * 4, 4, 0);
    int box[4] = {};
    ASSERT_TRUE(l.coverage.opaqueBox(0, 0, 64, 64, box));
    EXPECT_EQ((box[2] - box[0]) * (box[3] - box[1]), 64 * 16);
}

using test::Lie;

// The sprite drawn at twice its size from (100, 50).
V3F_C4B_T2F_Quad spriteLying(Lie lie, int w, int h) {
    return test::quadLying(lie, 100, 50, 100 + 2.0f * static_cast<float>(w), 50 + 2.0f * static_cast<float>(h));
}

class OccluderLieTest : public ::testing::TestWithParam<Lie> {};

// Every pixel of the box takes its colour from opaque texels alone (the
// bilinear filter's four at its centre); and the box is most of the opaque
// part.
TEST_P(OccluderLieTest, TheBoxIsPixelsThatSampleOnlyOpaqueTexels) {
    const OpaqueInside picture(48, 48, 5, 7, 43, 45);
    const V3F_C4B_T2F_Quad q = spriteLying(GetParam(), 48, 48);
    const float tl[2] = {q.tl.vertices.x, q.tl.vertices.y}, tr[2] = {q.tr.vertices.x, q.tr.vertices.y};
    const float bl[2] = {q.bl.vertices.x, q.bl.vertices.y}, br[2] = {q.br.vertices.x, q.br.vertices.y};
    Occluders occluders;
    occluders.setEnabled(true);
    occluders.beginFrame();
    occluders.addQuad(0, q, 7, &picture.coverage, false, tl, tr, bl, br);
    // A rectangle over the whole sprite: its parts leave out the box.
    const std::vector<PixelRect> rects{{90, 40, 120, 120}};
    std::vector<PixelRect> parts;
    const DrawCostModel cheapCalls({DrawCostModel::kMinCallPixels, 0});
    ASSERT_TRUE(occluders.partsToDraw(-1, rects[0], 1, false, rects, 1, cheapCalls, parts));
    const double leftOut = occluders.pixelsLeftOut();
    int wrong = 0, hidden = 0;
    for (int y = 40; y < 160; ++y) {
        for (int x = 90; x < 210; ++x) {
            int under = 0;
            for (const PixelRect& p : parts) under += p.intersects({x, y, 1, 1}) ? 1 : 0;
            EXPECT_LE(under, 1) << "parts overlap at " << x << ", " << y;
            if (under) continue;
            ++hidden;
            // The centre in the quad's parameters, then in texels.
            const float s = (x + 0.5f - bl[0]) / (br[0] - bl[0]), t = (y + 0.5f - bl[1]) / (tl[1] - bl[1]);
            const float u = (q.bl.texCoords.u + s * (q.br.texCoords.u - q.bl.texCoords.u) +
                             t * (q.tl.texCoords.u - q.bl.texCoords.u)) * 48;
            const float v = (q.bl.texCoords.v + s * (q.br.texCoords.v - q.bl.texCoords.v) +
                             t * (q.tl.texCoords.v - q.bl.texCoords.v)) * 48;
            const int tx = static_cast<int>(std::floor(u - 0.5f)), ty = static_cast<int>(std::floor(v - 0.5f));
            if (!picture.opaqueAt(tx, ty) || !picture.opaqueAt(tx + 1, ty) || !picture.opaqueAt(tx, ty + 1) ||
                !picture.opaqueAt(tx + 1, ty + 1)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(hidden, leftOut);
    // Whole cells of opaque texels from 8 to 40, less the filter's reach.
    EXPECT_GE(hidden, (2 * 31) * (2 * 31));
}

INSTANTIATE_TEST_SUITE_P(Lies, OccluderLieTest, ::testing::Values(Lie::PLAIN, Lie::MIRRORED, Lie::TURNED));

// A box is taken out of a command's rectangles only where the pixels it
// saves outweigh the draw calls its parts add; and never out of a command
// drawn after it, nor by a translucent quad.
TEST(OccludersTest, ABoxIsTakenOutOnlyWhereThatPays) {
    const OpaqueInside solid(8, 8, 0, 0, 8, 8);
    const auto occluded = [&](const PixelRect& quadBox, int item, GLubyte alpha, const PixelRect& rect) {
        V3F_C4B_T2F_Quad q = spriteLying(Lie::PLAIN, 8, 8);
        for (V3F_C4B_T2F* v : {&q.tl, &q.tr, &q.bl, &q.br}) v->colors.a = alpha;
        const float x0 = static_cast<float>(quadBox.x), y0 = static_cast<float>(quadBox.y);
        const float x1 = x0 + static_cast<float>(quadBox.width), y1 = y0 + static_cast<float>(quadBox.height);
        const float tl[2] = {x0, y1}, tr[2] = {x1, y1}, bl[2] = {x0, y0}, br[2] = {x1, y0};
        Occluders occluders;
        occluders.setEnabled(true);
        occluders.beginFrame();
        occluders.addQuad(1, q, 7, &solid.coverage, false, tl, tr, bl, br);
        const std::vector<PixelRect> rects{rect};
        std::vector<PixelRect> parts;
        return occluders.partsToDraw(item, rect, 1, false, rects, 1, DrawCostModel({1000, 0}), parts);
    };
    const PixelRect rect{0, 0, 200, 200};
    EXPECT_TRUE(occluded({50, 50, 100, 100}, 0, 255, rect)) << "inside the rectangle";
    EXPECT_FALSE(occluded({50, 185, 100, 100}, 0, 255, rect)) << "grazing its edge";
    EXPECT_FALSE(occluded({50, 50, 100, 100}, 1, 255, rect)) << "the command is the quad itself";
    EXPECT_FALSE(occluded({50, 50, 100, 100}, 0, 254, rect)) << "translucent";
}

// However many boxes lie over a command, it looks at so many of them at
// most, and a frame's work grows with its boxes, not with their square;
// whatever it leaves unlooked at, what no later box covers is still drawn.
// Each command lies under every later box, each a strip of it; the strips
// leave its top rows uncovered.
TEST(OccludersTest, TheWorkOfAFrameGrowsNoFasterThanItsBoxes) {
    const PixelRect area{0, 0, 256, 256}, uncovered{0, 248, 256, 8};
    const std::vector<PixelRect> rects{area};
    const DrawCostModel model({DrawCostModel::kMinCallPixels, 0});
    V3F_C4B_T2F_Quad q = spriteLying(Lie::PLAIN, 8, 8);
    std::size_t workPerBox[2] = {0, 0};
    int run = 0;
    for (int count : {400, 4000}) {
        Occluders occluders;
        occluders.setEnabled(true);
        occluders.beginFrame();
        for (int i = 0; i < count; ++i) {
            const float y0 = static_cast<float>((i * 8) % 248), y1 = y0 + 8;
            const float tl[2] = {0, y1}, tr[2] = {256, y1}, bl[2] = {0, y0}, br[2] = {256, y0};
            occluders.addQuad(i, q, 7, nullptr, true, tl, tr, bl, br);
        }
        std::vector<PixelRect> parts;
        int inParts = 0;
        for (int i = 0; i < count; ++i) {
            if (!occluders.partsToDraw(i, area, 1, false, rects, 1, model, parts)) continue;
            ++inParts;
            long long kept = 0;
            for (const PixelRect& part : parts) kept += part.intersection(uncovered).area();
            EXPECT_EQ(kept, uncovered.area()) << count << " boxes, command " << i;
        }
        EXPECT_GT(inParts, count / 2) << count << " boxes";
        workPerBox[run++] = occluders.workDone() / static_cast<std::size_t>(count);
    }
    EXPECT_LE(workPerBox[0], Occluders::kWorkPerBox);
    EXPECT_LE(workPerBox[1], workPerBox[0] + workPerBox[0] / 2) << "ten times the boxes, as much work per box";
}

}  // namespace
}  // namespace ge
