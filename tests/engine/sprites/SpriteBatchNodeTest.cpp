// Batch nodes: the atlas kept in tree order through adds, removals and
// reorders, growth, hidden subtrees and one draw call on screen.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "renderer/TextureAtlas.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteBatchNode.h"
#include "SpriteTestSupport.h"

namespace ge::test {
namespace {

// Changes trees of sprites under a batch node and checks that the texture atlas follows them in
// order, index and quad. The main check, expectAtlasInTreeOrder, works the order out anew from the
// tree with treeOrder and compares the batch's descendants with it, then their atlas indices and
// the bytes of their quads. It has to come after a pass, because reorders and moved sprites reach
// the atlas when the frame is drawn. Other tests count draw calls, read pixels back, or try nodes
// the batch refuses and a sprite that outlives its batch.
class SpriteBatchNodeTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (HasFatalFailure()) return;
        texture = makeSolid("white", 4, 4, RGBA{255, 255, 255, 255});
    }

    Sprite* newSprite() { return Sprite::createWithTexture(texture); }

    // The order a plain tree would draw the sprites in.
    static void treeOrder(Node* node, std::vector<Sprite*>& out) {
        auto& children = node->getChildren();
        size_t i = 0;
        // Children with negative z come before the node and the rest after it: with children at
        // -1, 0 and 2 the order is -1, the node, 0, 2. One pass is enough only while the child
        // list is sorted by z.
        for (; i < static_cast<size_t>(children.size()) && children.at(i)->getLocalZOrder() < 0; ++i) {
            treeOrder(children.at(i), out);
        }
        if (auto* sprite = dynamic_cast<Sprite*>(node)) out.push_back(sprite);
        for (; i < static_cast<size_t>(children.size()); ++i) treeOrder(children.at(i), out);
    }

    // After a drawn frame: descendants in tree order, each at its own index,
    // and the atlas holding exactly their quads.
    void expectAtlasInTreeOrder(SpriteBatchNode* batch) {
        std::vector<Sprite*> expected;
        // Starts at the children because the batch itself has no quad.
        for (Node* child : batch->getChildren()) treeOrder(child, expected);
        const auto& descendants = batch->getDescendants();
        ASSERT_EQ(descendants, expected);
        TextureAtlas* atlas = batch->getTextureAtlas();
        // Fatal, since the loop below reads one quad for each descendant. It ends this helper
        // only, so a caller that goes on has to check for failure itself.
        ASSERT_EQ(atlas->getTotalQuads(), static_cast<ssize_t>(descendants.size()));
        const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (size_t i = 0; i < descendants.size(); ++i) {
            EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<std::ptrdiff_t>(i));
            // Compares bytes, so a quad that is stale or in another sprite's slot is caught
            // however small the difference.
            EXPECT_EQ(std::memcmp(&quads[i], &descendants[i]->getQuad(), sizeof(V3F_C4B_T2F_Quad)), 0)
                << "quad " << i;
        }
    }

    Texture2D* texture = nullptr;
};

TEST_F(SpriteBatchNodeTest, CapacityStartsAt29AndGrowsByAThird) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    // A requested capacity of 0 gives the default.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) batch->addChild(newSprite());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(newSprite());
    // The thirtieth sprite does not fit, and the atlas grows to (29 + 1) * 4 / 3 = 40.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
}

TEST_F(SpriteBatchNodeTest, AtlasFollowsTheTreeThroughAddsRemovalsAndReorders) {
    Scene* scene = runScene();
    // A small capacity, so that the atlas also has to grow while the tree changes.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
    scene->addChild(batch);
    // The seed is fixed and the generator's numbers are set by the standard, so a failing round
    // fails again at the same place.
    std::mt19937 random(7);
    std::vector<Sprite*> all;
    Vector<Sprite*> keep;  // removed sprites stay alive for the attachment test
    // Walks all the way up, because a child of a removed sprite still has a parent but no longer
    // reaches the batch.
    auto isAttached = [&](Sprite* s) {
        for (Node* n = s; n; n = n->getParent()) {
            if (n == batch) return true;
        }
        return false;
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        // Drops the sprites cut off by the last removal, with their subtrees, so that each
        // operation below picks one still in the batch. The pointers can be followed here because
        // keep holds a reference to each sprite.
        all.erase(std::remove_if(all.begin(), all.end(), [&](Sprite* s) { return !isAttached(s); }), all.end());
        // Half of the operations add, so the tree tends to grow; an empty one can only be added
        // to. z runs from -2 to 2, which puts children on both sides of their parent.
        const int op = all.empty() ? 0 : static_cast<int>(random() % 6);
        const int z = static_cast<int>(random() % 5) - 2;
        if (op <= 2) {
            Sprite* sprite = newSprite();
            // The red value differs in each of the 120 rounds, so no two sprites have equal quads
            // and a swapped pair shows up.
            sprite->setColor(Color3B(static_cast<uint8_t>(round), static_cast<uint8_t>(round * 7), 9));
            sprite->setPosition(Vec2(static_cast<float>(round % 50), static_cast<float>(round % 30)));
            if (op == 0 || all.empty()) {
                batch->addChild(sprite, z);
            } else {
                all[random() % all.size()]->addChild(sprite, z);
            }
            all.push_back(sprite);
            keep.pushBack(sprite);
        } else if (op == 3) {
            // Reordering is tried both ways, through the parent here and on the sprite itself in
            // the next branch.
            Sprite* sprite = all[random() % all.size()];
            sprite->getParent()->reorderChild(sprite, z);
        } else if (op == 4) {
            all[random() % all.size()]->setLocalZOrder(z);
        } else {
            all[random() % all.size()]->removeFromParent();
        }
        // Drawing only every third round lets several changes pile up before the atlas is brought
        // in order.
        if (round % 3 == 0) {
            pass();
            expectAtlasInTreeOrder(batch);
            if (HasFailure()) return;
        }
    }
    // The last round drawn in the loop is 117, so this checks the changes of 118 and 119.
    pass();
    expectAtlasInTreeOrder(batch);
}

TEST_F(SpriteBatchNodeTest, RemovingTheFirstSpriteMovesTheOthersDown) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* sprites[3] = {newSprite(), newSprite(), newSprite()};
    for (Sprite* s : sprites) batch->addChild(s);
    // Keeps the sprite readable after the batch has let go of it.
    sprites[0]->retain();
    batch->removeChild(sprites[0], true);
    EXPECT_EQ(sprites[1]->getAtlasIndex(), 0);
    EXPECT_EQ(sprites[2]->getAtlasIndex(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(sprites[0]->getBatchNode(), nullptr);
    EXPECT_EQ(sprites[0]->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    // Its own quad again: positions from its rect, not the batch's transform.
    EXPECT_FLOAT_EQ(sprites[0]->getQuad().tr.vertices.x, 4);
    EXPECT_FLOAT_EQ(sprites[0]->getQuad().tr.vertices.y, 4);
    sprites[0]->release();
}

// Drawn with vertex array objects and without.
class SpriteBatchPathTest : public SpriteBatchNodeTest, public ::testing::WithParamInterface<bool> {
protected:
    int vaoOverride() const override { return GetParam() ? 1 : 0; }
};

TEST_P(SpriteBatchPathTest, SpriteWithChildrenAddsItsSubtreeAndDrawsInOneCall) {
    Scene* scene = runScene();
    Texture2D* sheet = makeTexture2D("three", 3, 1, {RGBA{255, 0, 0, 255}, RGBA{0, 255, 0, 255}, RGBA{0, 0, 255, 255}});
    Sprite* parent = Sprite::createWithTexture(sheet, Rect(0, 0, 1, 1));
    Sprite* below = Sprite::createWithTexture(sheet, Rect(1, 0, 1, 1));
    Sprite* above = Sprite::createWithTexture(sheet, Rect(2, 0, 1, 1));
    for (Sprite* s : {parent, below, above}) {
        // With the anchor at the corner, a position is the sprite's lower left.
        s->setAnchorPoint(Vec2(0, 0));
        s->setScale(8);
    }
    parent->setPosition(Vec2(10, 10));
    below->setPosition(Vec2(-0.5f, -0.5f));  // in the parent's units: 4 pixels left and down
    above->setPosition(Vec2(0.5f, 0.5f));
    // The z values decide the order in the atlas, and so what covers what within the one draw
    // call: below, parent, above.
    parent->addChild(below, -1);
    parent->addChild(above, 0);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet);
    batch->addChild(parent);
    // Adding the parent brings its children along at once, before any frame is drawn.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    scene->addChild(batch);
    pass();
    expectAtlasInTreeOrder(batch);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Parent over 10..18; the children, scaled with it, over 6..14 and 14..22.
    EXPECT_EQ(pixelAt(7, 7), (RGBA{0, 255, 0, 255}));    // only the child below
    EXPECT_EQ(pixelAt(12, 12), (RGBA{255, 0, 0, 255}));  // parent over the child below
    EXPECT_EQ(pixelAt(16, 16), (RGBA{0, 0, 255, 255}));  // the child above over the parent
    EXPECT_EQ(pixelAt(20, 20), (RGBA{0, 0, 255, 255}));
}

TEST_F(SpriteBatchNodeTest, EmptyOrInvisibleBatchDrawsNothing) {
    Scene* scene = runScene();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    pass();
    // A batch without sprites sends no draw call, even though it is visible and in the scene.
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    Sprite* sprite = newSprite();
    sprite->setPosition(Vec2(20, 20));
    batch->addChild(sprite);
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    batch->setVisible(false);
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

// Runs each test of the suite twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(BufferPaths, SpriteBatchPathTest, ::testing::Bool(), bufferPathName);

// Looks at positions only, since a hidden quad may keep its colours and texture coordinates.
// Comparing values and not bytes lets -0.0 count as zero.
bool isZero(const V3F_C4B_T2F_Quad& q) {
    for (const V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        if (v->vertices.x != 0 || v->vertices.y != 0 || v->vertices.z != 0) return false;
    }
    return true;
}

TEST_F(SpriteBatchNodeTest, HiddenParentZeroesItsSubtreeUntilShownAgain) {
    Scene* scene = runScene();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    Sprite* parent = newSprite();
    Sprite* child = newSprite();
    parent->setPosition(Vec2(20, 20));
    parent->addChild(child);
    batch->addChild(parent);
    pass();
    // A copy, to compare with after the sprite has been hidden and shown again.
    const V3F_C4B_T2F_Quad shown = child->getQuad();
    // Without this, a quad that was zero all along would pass the checks below.
    EXPECT_NE(shown.tr.vertices.x, 0.0f);

    parent->setVisible(false);
    pass();
    // Used again after the next pass, which is fine as no sprite is added in between and the atlas
    // need not grow.
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    // The child is not hidden itself, only its parent is. Both keep their slots in the atlas, and
    // quads with all corners in one point draw nothing.
    EXPECT_TRUE(isZero(quads[child->getAtlasIndex()]));
    EXPECT_TRUE(isZero(quads[parent->getAtlasIndex()]));

    parent->setVisible(true);
    pass();
    EXPECT_EQ(std::memcmp(&quads[child->getAtlasIndex()], &shown, sizeof(shown)), 0);
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotBatch) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* other = Sprite::createWithTexture(makeSolid("other", 2, 2, RGBA{1, 1, 1, 255}));
    // Refused for its texture, and the next one for not being a sprite. Neither may leave a child
    // or a quad behind.
    batch->addChild(other);
    batch->addChild(Node::create());
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);

    Sprite* sprite = newSprite();
    batch->addChild(sprite);
    // The rule holds deeper in the tree too: under a batched sprite only sprites can be added.
    sprite->addChild(Node::create());
    EXPECT_EQ(sprite->getChildrenCount(), 0);
    // A batched sprite always shows the batch's texture.
    sprite->setTexture(other->getTexture());
    EXPECT_EQ(sprite->getTexture(), texture);

    EXPECT_EQ(SpriteBatchNode::create((dir / "missing.png").string()), nullptr);
}

TEST_F(SpriteBatchNodeTest, SpritesOutlivingTheirBatchForgetIt) {
    Sprite* sprite = newSprite();
    sprite->retain();
    {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
        // With a reference of its own the test decides when the batch dies: release gives that one
        // back and drainPool drops the autoreleased one. The sprite was retained outside the
        // block, so it survives the same drain.
        batch->retain();
        batch->addChild(sprite);
        EXPECT_EQ(sprite->getBatchNode(), batch);
        sprite->removeFromParent();  // keep the child list of the batch small
        batch->addChild(sprite);
        batch->release();
        drainPool();
    }
    // The sprite's pointers must be cleared when the batch goes, or they would point at freed
    // memory.
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    EXPECT_EQ(sprite->getTextureAtlas(), nullptr);
    sprite->release();
}

}  // namespace
}  // namespace ge::test
