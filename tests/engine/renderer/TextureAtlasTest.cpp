// The texture atlas: index pattern, quad insert/update/remove, growing and
// shrinking, and drawing on both buffer paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

// Runs a texture atlas through three tests, once for each value of the suite's boolean parameter.
// Each test makes a tiny texture, hands it to a new atlas, edits quads that are recognised by
// their x, and reads the results back from the atlas's own arrays or from drawn pixels. Objects
// here are reference counted, so the smart pointers give up their reference through release()
// instead of deleting. Each texture is declared before its atlas, so the atlas lets go first.
struct Releaser {
    template <class T>
    void operator()(T* p) const { p->release(); }
};
using AtlasPtr = std::unique_ptr<TextureAtlas, Releaser>;
using AtlasTexturePtr = std::unique_ptr<Texture2D, Releaser>;

// A quad told apart by its x.
V3F_C4B_T2F_Quad quadAt(float x) { return test::makeQuad(Rect(x, 0, 1, 1)); }
bool isQuadAt(const V3F_C4B_T2F_Quad& q, float x) { return q.bl.vertices.x == x; }
bool isZero(const V3F_C4B_T2F_Quad& q) {
    static const V3F_C4B_T2F_Quad zero{};
    // Compares raw bytes, so every field of the quad must be zero, not only its position.
    return std::memcmp(&q, &zero, sizeof q) == 0;
}

class TextureAtlasTest : public test::RenderPathTest {
protected:
    // The colour comes from the caller, despite the name; rgba must hold w * h * 4 bytes.
    AtlasTexturePtr whiteTexture(const std::vector<uint8_t>& rgba, int w, int h) {
        AtlasTexturePtr t(new Texture2D());
        t->setAliasTexParameters();
        EXPECT_TRUE(t->initWithData(rgba.data(), ssize_t(rgba.size()), Texture2D::PixelFormat::RGBA8888, w, h, Size()));
        return t;
    }
};

TEST_P(TextureAtlasTest, IndicesAndQuadEditing) {
    AtlasTexturePtr texture = whiteTexture({255, 255, 255, 255}, 1, 1);
    AtlasPtr atlas(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 29));
    // One reference is the test's own, the other is the atlas's.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    const unsigned short* idx = atlas->getIndices();
    // Six indices and four vertices per quad: the second quad repeats the first one's pattern with
    // 4 added.
    EXPECT_EQ(std::vector<unsigned short>(idx, idx + 12),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // The last index of the last quad: position 173 holds 113.
    EXPECT_EQ(idx[28 * 6 + 5], 28 * 4 + 1);

    const V3F_C4B_T2F_Quad nine = quadAt(9);
    // Writing past the end raises the total to index + 1, and the nine slots skipped over must
    // read as zero.
    atlas->updateQuad(&nine, 9);
    EXPECT_EQ(atlas->getTotalQuads(), 10);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(isZero(atlas->getQuads()[i]));

    atlas->removeAllQuads();
    const V3F_C4B_T2F_Quad a = quadAt(1), b = quadAt(2), x = quadAt(3);
    atlas->insertQuad(&a, 0);
    atlas->insertQuad(&b, 1);
    // Inserting at 0 moves the others up, so the order by x becomes 3, 1, 2.
    atlas->insertQuad(&x, 0);
    ASSERT_EQ(atlas->getTotalQuads(), 3);
    const V3F_C4B_T2F_Quad* q = atlas->getQuads();
    EXPECT_TRUE(isQuadAt(q[0], 3) && isQuadAt(q[1], 1) && isQuadAt(q[2], 2));
    // Removal closes the gap and leaves 3, 2. The same pointer q is read afterwards, so the quads
    // must stay in the same storage.
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_TRUE(isQuadAt(q[0], 3) && isQuadAt(q[1], 2));
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 2>");

    // Out-of-range edits are refused and change nothing.
    atlas->removeQuadAtIndex(5);
    // With a capacity of 29 the last valid index is 28. The removal above fails for another
    // reason: 5 lies within the capacity but past the total of 2.
    atlas->updateQuad(&a, 29);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
}

TEST_P(TextureAtlasTest, ResizeKeepsQuadsAndCutsTheTotal) {
    AtlasTexturePtr texture = whiteTexture({255, 255, 255, 255}, 1, 1);
    AtlasPtr atlas(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 4));
    for (int i = 0; i < 4; ++i) {
        const V3F_C4B_T2F_Quad q = quadAt(float(i));
        atlas->insertQuad(&q, i);
    }
    ASSERT_TRUE(atlas->resizeCapacity(100));
    EXPECT_EQ(atlas->getCapacity(), 100);
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(isQuadAt(atlas->getQuads()[i], float(i)));
    for (int i = 4; i < 100; ++i) ASSERT_TRUE(isZero(atlas->getQuads()[i]));
    // The indices must cover the new slots too: position 597 holds 399.
    EXPECT_EQ(atlas->getIndices()[99 * 6 + 3], 99 * 4 + 3);
    const V3F_C4B_T2F_Quad q = quadAt(50);
    // Slot 4 did not exist before the growth.
    atlas->insertQuad(&q, 4);
    EXPECT_EQ(atlas->getTotalQuads(), 5);

    // Shrinking below the five quads in use cuts the total to the new capacity.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    // Asking for the current capacity counts as success.
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity + 1));
    EXPECT_FALSE(AtlasPtr(new TextureAtlas())->initWithTexture(texture.get(), TextureAtlas::kMaxCapacity + 1));
}

TEST_P(TextureAtlasTest, DrawsItsQuadsWithItsTexture) {
    // A 2 x 1 texture: red on the left, green on the right.
    AtlasTexturePtr texture = whiteTexture({255, 0, 0, 255, 0, 255, 0, 255}, 2, 1);
    AtlasPtr atlas(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(texture.get(), 2));
    const V3F_C4B_T2F_Quad left = test::makeQuad(Rect(0, 0, 32, 32));
    V3F_C4B_T2F_Quad right = test::makeQuad(Rect(32, 32, 32, 32), Color4B(255, 255, 255, 255));
    atlas->updateQuad(&left, 0);
    atlas->updateQuad(&right, 1);

    GLProgram* program = texture->getGLProgram();
    ASSERT_NE(program, nullptr);
    gl().ClearColor(0, 0, 0, 0);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    // Source colours replace what is there, so the pixels read back equal the texels.
    GL::blendFunc(GL_ONE, GL_ZERO);

    renderer->clearDrawStats();
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    atlas->drawQuads();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Vertices are counted by index: two quads of six, not of four.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(pixelAt(4, 16), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(28, 16), (test::RGBA{0, 255, 0, 255}));
    // The second quad starts at x 32, so x 40 falls in its left, red half; (40, 16) below lies
    // outside both quads.
    EXPECT_EQ(pixelAt(40, 48), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(40, 16), (test::RGBA{0, 0, 0, 0}));

    // Changed quads are uploaded on the next draw; start skips quads.
    gl().Clear(GL_COLOR_BUFFER_BIT);
    right = test::makeQuad(Rect(0, 32, 32, 32));
    atlas->updateQuad(&right, 1);
    // One quad, starting at index 1. Pixel (4, 16) would turn red if quad 0 were drawn as well.
    atlas->drawNumberOfQuads(1, 1);
    EXPECT_EQ(pixelAt(4, 48), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(4, 16), (test::RGBA{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, TextureAtlasTest, ::testing::Bool(), test::bufferPathName);

}  // namespace
}  // namespace ge
