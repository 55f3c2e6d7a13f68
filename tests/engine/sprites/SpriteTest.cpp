// Sprites on their own: textures and rects, texture coordinates, trim and
// flips, colour and opacity, culling and the one-call batching of quads.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "SpriteTestSupport.h"

namespace ge::test {
namespace {

using SpriteBasicsTest = SpriteTest;

// A sprite without a texture uses a 2 x 2 white image kept in the texture cache under a fixed key,
// so any number of such sprites share it. The content size stays 0 x 0 and does not take on the
// size of that image.
TEST_F(SpriteBasicsTest, CreateWithoutTextureSharesTheWhiteTexture) {
    Sprite* a = Sprite::create();
    Sprite* b = Sprite::create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture(), textures()->getTextureForKey("/ge_2x2_white_image"));
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(a->getContentSize().equals(Size(0, 0)));
}

TEST_F(SpriteBasicsTest, FailingInitialisersGiveNull) {
    EXPECT_EQ(Sprite::create((dir / "missing.png").string()), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    // A missing file given to setTexture shows the white texture.
    Sprite* sprite = Sprite::createWithTexture(makeSolid("solid", 4, 4, RGBA{1, 2, 3, 255}));
    sprite->setTexture((dir / "missing.png").string());
    EXPECT_EQ(sprite->getTexture(), textures()->getTextureForKey("/ge_2x2_white_image"));
    // The rect of the old 4 x 4 texture is reset to empty instead of being carried over to the
    // white image.
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect()));

    // An unknown frame name changes nothing.
    sprite->setSpriteFrame("no such frame");
    EXPECT_EQ(sprite->getTexture(), textures()->getTextureForKey("/ge_2x2_white_image"));
}

// The expected coordinates of two opposite corners, lower left and then upper right. Between them
// they name all four edges of the rect, so a swapped edge shows in one of the four numbers.
struct CoordCase {
    const char* name;
    bool rotated, flipX, flipY;
    float blU, blV, trU, trV;
};

// The rect spans 10 to 60 across and 20 to 80 down, and v grows downwards, so the plain lower-left
// corner is (10, 80). A rotated frame lies on its side: its 50 x 60 covers 60 across and 50 down,
// which gives the edges 70 and 70. A flip in x then swaps v and not u, and a flip in y swaps u.
// The texture side of 256 is a power of two, so the divisions are exact.
TEST_F(SpriteBasicsTest, TextureCoordinatesFollowRotationAndFlips) {
    Texture2D* texture = makeSolid("big", 256, 256, RGBA{255, 255, 255, 255});
    const float s = 256.0f;
    const CoordCase cases[] = {
        {"plain", false, false, false, 10 / s, 80 / s, 60 / s, 20 / s},
        {"flipX", false, true, false, 60 / s, 80 / s, 10 / s, 20 / s},
        {"flipY", false, false, true, 10 / s, 20 / s, 60 / s, 80 / s},
        // Rotated: left 10, right 70, top 20, bottom 70.
        {"rotated", true, false, false, 10 / s, 20 / s, 70 / s, 70 / s},
        {"rotated flipX", true, true, false, 10 / s, 70 / s, 70 / s, 20 / s},
        {"rotated flipY", true, false, true, 70 / s, 20 / s, 10 / s, 70 / s},
    };
    for (const CoordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(10, 20, 50, 60), c.rotated);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // No pass is drawn, so the quad has to reflect the flips as soon as it is asked for.
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.blU);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, c.blV);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.trU);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, c.trV);
    }
}

TEST_F(SpriteBasicsTest, TrimmedFramePlacesTheQuadInsideTheUntrimmedSize) {
    Texture2D* texture = makeSolid("big", 256, 256, RGBA{255, 255, 255, 255});
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 50, 60), false, Vec2(5, -3), Size(100, 100));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(100, 100)));
    // Half the size difference plus the offset: (100 - 50) / 2 + 5 = 30 and (100 - 60) / 2 - 3 =
    // 17. The top edge of the quad is then 17 + 60 = 77.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(30, 17)));
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 30);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.y, 77);
    sprite->setFlippedX(true);
    // The flip negates the x offset, 25 - 5 = 20, and leaves y alone.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(20, 17)));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    // The sprite is still flipped, yet the frame it reports must carry the original offset of 5.
    // With -5 the frame would shift if it were given to another sprite.
    SpriteFrame* shown = sprite->getSpriteFrame();
    EXPECT_TRUE(shown->getRect().equals(frame->getRect()));
    EXPECT_TRUE(shown->getOffset().equals(Vec2(5, -3)));
    EXPECT_TRUE(shown->getOriginalSize().equals(Size(100, 100)));
}

TEST_F(SpriteBasicsTest, BlendingAndVertexColoursFollowPremultipliedAlpha) {
    struct Case {
        bool premultiplied;
        BlendFunc blend;
        Color4B colour;
    };
    // With premultiplied alpha the colour is scaled by the opacity: 255 x 128 / 255 = 128 and 128
    // x 128 / 255 = 64. With straight alpha the colour stays as set and only the alpha becomes
    // 128.
    const Case cases[] = {
        {true, BlendFunc::ALPHA_PREMULTIPLIED, Color4B(128, 64, 0, 128)},
        {false, BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(255, 128, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiplied);
        // The texture cache goes by key, so the two cases need different keys to get a texture
        // each.
        Texture2D* texture = makeSolid(c.premultiplied ? "pm" : "straight", 2, 2, RGBA{255, 255, 255, 255},
                                       c.premultiplied);
        ASSERT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture);
        EXPECT_EQ(sprite->getBlendFunc(), c.blend);
        sprite->setColor(Color3B(255, 128, 0));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getQuad().bl.colors, c.colour);
        EXPECT_EQ(sprite->getQuad().tr.colors, c.colour);
    }
}

TEST_F(SpriteBasicsTest, TintAndOpacityCascadeOnScreen) {
    Scene* scene = runScene();
    Texture2D* texture = makeSolid("white", 8, 8, RGBA{255, 255, 255, 255});
    Node* parent = Node::create();
    // The parent draws nothing itself. Its colour and opacity reach the sprite only because both
    // cascades are switched on.
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    scene->addChild(parent);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(10, 10));
    parent->addChild(sprite);

    parent->setColor(Color3B(255, 0, 0));
    sprite->setColor(Color3B(255, 255, 128));
    pass();
    // The colours multiply per channel: red leaves 255 of the first, and its zeros remove the
    // sprite's 255 and 128.
    EXPECT_EQ(pixelAt(12, 12), (RGBA{255, 0, 0, 255}));

    // Half opacity over the black clear colour; colours premultiplied.
    parent->setColor(Color3B(255, 255, 255));
    parent->setOpacity(128);
    pass();
    const RGBA half = pixelAt(12, 12);
    // Opacity 128 gives 128, 128 and 128 x 128 / 255 = 64. The alpha read back is put into the
    // expected value, so only the colour is compared, with a tolerance of 1 for rounding.
    EXPECT_TRUE(near(half, RGBA{128, 128, 64, half[3]}, 1)) << ::testing::PrintToString(half);
    // The sprite starts at 10, so the pixel diagonally outside its corner must still be
    // background.
    EXPECT_EQ(pixelAt(9, 9), pixelAt(60, 60));
}

TEST_F(SpriteBasicsTest, ManySpritesOfOneTextureCostOneDrawCall) {
    Scene* scene = runScene();
    Texture2D* texture = makeSolid("white", 4, 4, RGBA{255, 255, 255, 255});
    for (int i = 0; i < 200; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Rows of 60 keep all the sprites in view: x runs from 2 to 61 and y from 5 to 35. Sprite
        // 125 lands at x = 7, y = 25. A culled sprite would lower the vertex count below.
        sprite->setPosition(Vec2(static_cast<float>(i % 60 + 2), static_cast<float>(i / 60 * 10 + 5)));
        scene->addChild(sprite);
    }
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Each quad is drawn as two triangles of three vertices, 1200 in all.
    EXPECT_EQ(renderer->getDrawnVertices(), 200 * 6);
}

TEST_F(SpriteBasicsTest, OffScreenSpritesQueueNothingOnceTheirTransformChanged) {
    Scene* scene = runScene();
    Sprite* sprite = Sprite::createWithTexture(makeSolid("white", 4, 4, RGBA{255, 255, 255, 255}));
    sprite->setPosition(Vec2(20, 20));
    scene->addChild(sprite);
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_TRUE(sprite->isInsideBounds());

    sprite->setPosition(Vec2(-500, 20));
    pass();
    // The count covers the last pass only, so 0 means that this pass queued nothing.
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_FALSE(sprite->isInsideBounds());
    // Nothing moved since the last pass, so the earlier result has to hold instead of the sprite
    // being queued again.
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);

    // Moving back into view has to bring the sprite back; being culled is not final.
    sprite->setPosition(Vec2(30, 30));
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
}

}  // namespace
}  // namespace ge::test
