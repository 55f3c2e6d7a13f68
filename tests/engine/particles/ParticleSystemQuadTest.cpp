// The quad particle system on the headless GL context: the quad of each
// particle (corners, rotation, colour, texture coordinates), the blend
// function that follows the texture, one draw call for many particles, and
// what it does without a texture or particles.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleTestSupport.h"
#include "engine/sprites/SpriteTestSupport.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene/Scene.h"

namespace ge::test {
namespace {

using ParticleQuadTest = SpriteTest;

// A system of `count` still particles at (50, 50) of size 10 with the spin.
QuadSystem* stillSystem(int count, float spin) {
    QuadSystem* system = QuadSystem::create(count);
    setQuietSettings(system);
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setSourcePosition(Vec2(50, 50));
    system->setStartSpin(spin);
    system->setEndSpin(spin);
    return system;
}

void expectCorner(const V3F_C4B_T2F& vertex, const Vec2& expected, const char* name) {
    EXPECT_TRUE(pointNear(Vec2(vertex.vertices.x, vertex.vertices.y), expected.x, expected.y, 1e-3f)) << name;
}

// The square of a particle turns clockwise around it by its rotation.
TEST_F(ParticleQuadTest, CornersFollowSizeAndRotation) {
    struct Case {
        float rotation;
        Vec2 bl, br, tl, tr;
    };
    const float d = 5 * std::sqrt(2.0f);
    const Case cases[] = {
        {0, Vec2(45, 45), Vec2(55, 45), Vec2(45, 55), Vec2(55, 55)},
        // a quarter turn moves every corner one place on
        {90, Vec2(45, 55), Vec2(45, 45), Vec2(55, 55), Vec2(55, 45)},
        {45, Vec2(50 - d, 50), Vec2(50, 50 - d), Vec2(50, 50 + d), Vec2(50 + d, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        QuadSystem* system = stillSystem(1, c.rotation);
        system->setTexture(makeSolid("white", 2, 2, RGBA{255, 255, 255, 255}));
        system->update(0.125f);
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        expectCorner(quad.bl, c.bl, "bottom-left");
        expectCorner(quad.br, c.br, "bottom-right");
        expectCorner(quad.tl, c.tl, "top-left");
        expectCorner(quad.tr, c.tr, "top-right");
    }
}

TEST_F(ParticleQuadTest, ColourIsPremultipliedWhenOpacityModifiesRGB) {
    struct Case {
        bool modify;
        Color4B colour;
    };
    const Case cases[] = {{true, Color4B(127, 63, 0, 127)}, {false, Color4B(255, 127, 0, 127)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modify);
        QuadSystem* system = stillSystem(1, 0);
        system->setStartColor(Color4F(1, 0.5f, 0, 0.5f));
        system->setEndColor(Color4F(1, 0.5f, 0, 0.5f));
        system->setOpacityModifyRGB(c.modify);
        system->update(0.125f);
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            EXPECT_EQ(v->colors, c.colour);
        }
    }
}

// Every slot shows the rectangle; the first row of the image is v = 0.
TEST_F(ParticleQuadTest, TextureRectangleSetsEveryQuad) {
    Texture2D* texture = makeSolid("strip", 128, 32, RGBA{255, 255, 255, 255});
    QuadSystem* system = QuadSystem::create(3);
    system->setTextureWithRect(texture, Rect(32, 0, 32, 32));
    for (int i = 0; i < 3; ++i) {
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[i];
        EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(quad.bl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(quad.bl.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(quad.tr.texCoords.u, 0.5f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.5f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.v, 1.0f);
    }
    system->setTexture(texture);
    EXPECT_FLOAT_EQ(system->getQuads()[2].tr.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(system->getQuads()[2].tl.texCoords.u, 0.0f);
}

TEST_F(ParticleQuadTest, BlendFunctionFollowsTheTexture) {
    const BlendFunc onePlus{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    const BlendFunc alphaPlus{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    struct Case {
        const char* name;
        int texture;  // 0 none, 1 premultiplied, 2 straight alpha
        int additive;  // -1 untouched, else setBlendAdditive's argument
        BlendFunc blend;
        bool opacityModifiesRGB;
    };
    const Case cases[] = {
        {"no texture", 0, -1, onePlus, false},
        {"premultiplied", 1, -1, onePlus, true},
        {"straight", 2, -1, alphaPlus, false},
        {"additive", 2, 1, additive, false},
        {"additive off, straight", 2, 0, alphaPlus, false},
        {"additive off, premultiplied", 1, 0, onePlus, true},
        {"additive off, no texture", 0, 0, onePlus, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadSystem* system = QuadSystem::create(1);
        if (c.texture != 0) {
            system->setTexture(makeSolid(c.texture == 1 ? "pm" : "straight", 2, 2, RGBA{255, 255, 255, 255},
                                         c.texture == 1));
        }
        if (c.additive >= 0) system->setBlendAdditive(c.additive == 1);
        EXPECT_EQ(system->getBlendFunc(), c.blend);
        EXPECT_EQ(system->isBlendAdditive(), c.additive == 1);
        EXPECT_EQ(system->isOpacityModifyRGB(), c.opacityModifiesRGB);
    }
}

// Many particles, both buffer paths: one draw call of all their quads, or
// one for each full buffer of the renderer when they are more than it holds.
class ParticleDrawTest : public SpriteTest, public ::testing::WithParamInterface<bool> {
protected:
    int vaoOverride() const override { return GetParam() ? 1 : 0; }
};

TEST_P(ParticleDrawTest, ManyParticlesCostOneDrawCallPerRendererBuffer) {
    const struct {
        int particles;
        int64_t calls;
    } cases[] = {{10000, 1}, {40000, 3}};
    static_assert(Renderer::MAX_QUADS * 2 < 40000 && 40000 <= Renderer::MAX_QUADS * 3, "three runs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.particles);
        Scene* scene = runScene();
        QuadSystem* system = QuadSystem::create(c.particles);
        ASSERT_NE(system, nullptr);
        setQuietSettings(system);
        system->setLife(100);
        system->setEmissionRate(1e7f);  // all born in the first frame
        system->setStartSize(2);
        system->setPosVar(Vec2(20, 20));
        system->setStartColor(Color4F(1, 0, 0, 1));
        system->setEndColor(Color4F(1, 0, 0, 1));
        system->setTexture(makeSolid("white", 2, 2, RGBA{255, 255, 255, 255}));
        system->setPosition(Vec2(32, 32));
        scene->addChild(system);
        pass();
        pass();
        EXPECT_EQ(system->getParticleCount(), c.particles);
        EXPECT_EQ(renderer->getDrawnBatches(), c.calls);
        EXPECT_EQ(renderer->getDrawnVertices(), c.particles * 6);
        EXPECT_TRUE(near(pixelAt(32, 32), RGBA{255, 0, 0, 255}, 2)) << ::testing::PrintToString(pixelAt(32, 32));
        EXPECT_TRUE(near(pixelAt(2, 2), RGBA{0, 0, 0, 255}, 2)) << ::testing::PrintToString(pixelAt(2, 2));
    }
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, ParticleDrawTest, ::testing::Bool(), bufferPathName);

// Live particles without a texture, or a texture without live particles:
// nothing is queued and nothing fails.
TEST_F(ParticleQuadTest, NothingToDrawQueuesNothing) {
    Scene* scene = runScene();
    QuadSystem* bare = QuadSystem::create(50);
    setQuietSettings(bare);
    bare->setEmissionRate(1000);
    bare->setPosition(Vec2(32, 32));
    scene->addChild(bare);
    QuadSystem* idle = QuadSystem::create(50);
    idle->setTexture(makeSolid("white", 2, 2, RGBA{255, 255, 255, 255}));
    scene->addChild(idle);
    pass();
    pass();
    EXPECT_GT(bare->getParticleCount(), 0);
    EXPECT_EQ(idle->getParticleCount(), 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_TRUE(near(pixelAt(32, 32), RGBA{0, 0, 0, 255}, 2));
}

TEST_F(ParticleQuadTest, ChangingTheCountRestartsTheSystem) {
    Texture2D* texture = makeSolid("white", 2, 2, RGBA{255, 255, 255, 255});
    QuadSystem* system = stillSystem(5, 0);
    system->setTexture(texture);
    system->setEmissionRate(100);
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 5);

    system->setTotalParticles(20);
    EXPECT_EQ(system->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10.0f);  // 20 over a life of 2 s
    EXPECT_FLOAT_EQ(system->getQuads()[19].br.texCoords.u, 1.0f);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);  // all died in the restart
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 10);

    for (int bad : {-1, ParticleSystem::MAX_PARTICLES + 1}) {
        system->setTotalParticles(bad);
        EXPECT_EQ(system->getTotalParticles(), 20);
    }
    system->setTotalParticles(4);  // shrinking keeps the memory
    EXPECT_EQ(system->getTotalParticles(), 4);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->setEmissionRate(1000);
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 4);
}

// A system is full when its count reaches the total or the allocated slots,
// whichever is smaller: a total set below the live count or above the slots
// lets nothing be written past the particle array.
TEST_F(ParticleQuadTest, AFullSystemWritesNoParticlePastItsSlots) {
    struct Case {
        const char* name;
        ParticleSystem* system;
        int total;  // set after the first particles live
        int liveBefore;
        int liveAfter;  // the most that live once the system restarted
    };
    // The quad system reallocates for a larger total; the base only stores it.
    const Case cases[] = {
        {"quad system shrunk below its live count", stillSystem(8, 0), 2, 8, 2},
        {"base system given more than its slots", RecordingSystem::create(2), 5, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.system, nullptr);
        setQuietSettings(c.system);
        c.system->setEmissionRate(1000);
        c.system->update(0.125f);
        ASSERT_EQ(c.system->getParticleCount(), c.liveBefore);

        c.system->setTotalParticles(c.total);
        EXPECT_TRUE(c.system->isFull());
        EXPECT_FALSE(c.system->addParticle());
        EXPECT_EQ(c.system->getParticleCount(), c.liveBefore);

        c.system->setEmissionRate(1000);
        c.system->resetSystem();
        for (int i = 0; i < 3; ++i) c.system->update(0.125f);
        EXPECT_EQ(c.system->getParticleCount(), c.liveAfter);
        EXPECT_TRUE(c.system->isFull());
    }
}

// The batch paths: joining hands the quads to the batch atlas, a dead
// particle's quad there collapses, leaving takes the quads back.
TEST_F(ParticleQuadTest, ABatchNodeTakesTheQuads) {
    Texture2D* texture = makeSolid("white", 2, 2, RGBA{255, 255, 255, 255});
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 8);
    ASSERT_NE(batch, nullptr);
    QuadSystem* system = stillSystem(4, 0);
    system->setTexture(texture);
    system->setAtlasIndex(2);
    system->setBatchNode(batch);
    EXPECT_EQ(system->getQuads(), nullptr);
    const V3F_C4B_T2F_Quad* atlasQuads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(atlasQuads[2].tr.texCoords.u, 1.0f);  // copied over

    system->setEmissionRate(100);
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 4);
    // Quads at the system's atlas index on, placed from its position (0, 0).
    EXPECT_FLOAT_EQ(atlasQuads[2].bl.vertices.x, 45.0f);
    EXPECT_FLOAT_EQ(atlasQuads[5].tr.vertices.y, 55.0f);
    system->update(5.0f);  // all die
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(atlasQuads[2].tr.vertices.x, 0.0f);

    system->setBatchNode(nullptr);
    ASSERT_NE(system->getQuads(), nullptr);
    EXPECT_EQ(system->getTexture(), texture);
    EXPECT_FLOAT_EQ(system->getQuads()[3].br.texCoords.v, 1.0f);
}

}  // namespace
}  // namespace ge::test
