// Atlas nodes: tile counts, colour with and without premultiplied alpha,
// and the one quad command of their atlas.
#include <gtest/gtest.h>

#include "renderer/TextureAtlas.h"
#include "scene/Scene.h"
#include "sprites/AtlasNode.h"
#include "SpriteTestSupport.h"

namespace ge::test {
namespace {

// Fills quads over the first `count` tiles, one tile per 8 pixels across.
class TileRow : public AtlasNode {
public:
    // Returns an autoreleased node, or null when initWithTexture refuses, after deleting the node.
    // The tiles are 4 x 4 in the texture though each quad is drawn 8 x 8.
    static TileRow* create(Texture2D* texture, int count) {
        auto* node = new TileRow();
        if (!node->initWithTexture(texture, 4, 4, count)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }

    void updateAtlasValues() override {
        V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
        const float w = 1.0f / static_cast<float>(_itemsPerRow);
        // Runs over the whole capacity, which is the count given at creation. The column wraps: an
        // 8-pixel texture has two tiles across, so quad 2 takes the u of tile 0 again.
        for (int i = 0; i < _textureAtlas->getCapacity(); ++i) {
            const float x = 8.0f * i;
            const float u = w * static_cast<float>(i % _itemsPerRow);
            const Color4B white(255, 255, 255, 255);
            quads[i].bl = {Vec3(x, 0, 0), white, {u, 1}};
            quads[i].br = {Vec3(x + 8, 0, 0), white, {u + w, 1}};
            quads[i].tl = {Vec3(x, 8, 0), white, {u, 0}};
            quads[i].tr = {Vec3(x + 8, 8, 0), white, {u + w, 0}};
        }
        // Adds only what is missing, so a second call adds 0 and does not count the quads twice.
        _textureAtlas->addToTotalQuads(_textureAtlas->getCapacity() - _textureAtlas->getTotalQuads());
    }
};

using AtlasNodeTest = SpriteTest;

TEST_F(AtlasNodeTest, TileCountsComeFromTheTextureSize) {
    Texture2D* texture = makeSolid("tiles", 256, 64, RGBA{255, 255, 255, 255});
    // 256 / 16 gives 16 across and 64 / 32 gives 2 down, whichever way the flag is set. The 5 is
    // the number of quads and does not depend on the 32 tiles.
    for (bool ignoreScale : {false, true}) {
        auto* node = new TileRow();
        node->setIgnoreContentScaleFactor(ignoreScale);
        ASSERT_TRUE(node->initWithTexture(texture, 16, 32, 5));
        EXPECT_EQ(node->getItemsPerRow(), 16);
        EXPECT_EQ(node->getItemsPerColumn(), 2);
        EXPECT_EQ(node->getQuadsToDraw(), 5);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 5);
        node->release();
    }
    auto* bad = new TileRow();
    // No tiles of width 0 fit a row, so the node refuses. The object exists all the same and has
    // to be released.
    EXPECT_FALSE(bad->initWithTexture(texture, 0, 32, 5));
    bad->release();
}

TEST_F(AtlasNodeTest, ColourKeepsTheUnmodifiedValue) {
    Texture2D* premultiplied = makeSolid("pm", 8, 8, RGBA{255, 255, 255, 255}, true);
    TileRow* node = TileRow::create(premultiplied, 1);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(node->isOpacityModifyRGB());
    node->setOpacity(128);
    node->setColor(Color3B(255, 0, 0));
    // The qualified call reads the colour held by the base class, scaled by the opacity: 255 * 128
    // / 255 = 128. The node's own getColor gives back the colour as it was set.
    EXPECT_EQ(node->Node::getColor(), Color3B(128, 0, 0));
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));
    // Turning the flag off must bring back the full 255, which only works because the unscaled
    // colour was kept.
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->Node::getColor(), Color3B(255, 0, 0));

    Texture2D* straight = makeSolid("straight", 8, 8, RGBA{255, 255, 255, 255}, false);
    TileRow* plain = TileRow::create(straight, 1);
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    plain->setOpacity(128);
    plain->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(plain->getColor(), Color3B(255, 0, 0));
}

TEST_F(AtlasNodeTest, DrawsItsQuadsWithOneCommand) {
    Scene* scene = runScene();
    Texture2D* texture = makeTexture2D("two", 8, 4,
                                       std::vector<RGBA>(32, RGBA{0, 200, 0, 255}));
    TileRow* node = TileRow::create(texture, 3);
    // create does not call this itself, so the quads are filled before the first pass.
    node->updateAtlasValues();
    node->setPosition(Vec2(4, 4));
    scene->addChild(node);
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Each quad is two triangles, six vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), 3 * 6);
    // From (4, 4) the three tiles cover x 4 to 28 and y 4 to 12. So x = 6 is in the first tile, x
    // = 25 in the third, and x = 30 lies past them and must equal the far background at (60, 60).
    EXPECT_EQ(pixelAt(6, 6), (RGBA{0, 200, 0, 255}));
    EXPECT_EQ(pixelAt(25, 10), (RGBA{0, 200, 0, 255}));
    EXPECT_EQ(pixelAt(30, 6), pixelAt(60, 60));

    node->setQuadsToDraw(0);
    pass();
    EXPECT_EQ(renderer->getDrawnVertices(), 0);
    // More than the atlas holds is never read.
    node->setQuadsToDraw(1000);
    pass();
    EXPECT_EQ(renderer->getDrawnVertices(), 3 * 6);
}

}  // namespace
}  // namespace ge::test
