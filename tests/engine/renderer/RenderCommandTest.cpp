// Render commands on their own: material ids of quad commands and the reuse
// of group commands' render queues.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <memory>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {

using QuadCommandTest = RenderTest;

TEST_F(QuadCommandTest, MaterialIdHashesProgramTextureAndBlend) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->getUniformCount(), 0);
    V3F_C4B_T2F_Quad quad = makeQuad(Rect(0, 0, 1, 1));

    QuadCommand a, b;
    a.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    b.init(3, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    const uint32_t key[4] = {state->getGLProgram()->getProgram(), 7, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(a.getMaterialID(), XXH32(key, sizeof(key), 0));
    EXPECT_EQ(b.getMaterialID(), a.getMaterialID());

    // New quads and matrix keep the id; another blend function changes it.
    Mat4 moved;
    moved.translate(5, 5, 0);
    V3F_C4B_T2F_Quad other[2] = {quad, quad};
    b.init(1, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, other, 2, moved);
    EXPECT_EQ(b.getMaterialID(), a.getMaterialID());
    EXPECT_EQ(b.getQuads(), other);
    EXPECT_EQ(b.getQuadCount(), 2);
    EXPECT_EQ(b.getGlobalOrder(), 1.0f);
    b.init(1, 7, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, other, 2, moved);
    EXPECT_NE(b.getMaterialID(), a.getMaterialID());

    // A state with uniform values never merges.
    GLProgramState* withUniform = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_GT(withUniform->getUniformCount(), 0);
    b.init(1, 7, withUniform, BlendFunc::ALPHA_PREMULTIPLIED, other, 2, moved);
    EXPECT_EQ(b.getMaterialID(), 0u);
}

// Uniform values a command carries are part of its material: equal values
// merge (even on a program whose state holds uniforms), others do not.
TEST_F(QuadCommandTest, CarriedUniformsArePartOfTheMaterial) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(state, nullptr);
    const GLint location = state->getGLProgram()->getUniformLocation("u_color");
    V3F_C4B_T2F_Quad quad = makeQuad(Rect(0, 0, 1, 1));
    const QuadCommand::Uniform4f red{location, {1, 0, 0, 1}};
    const QuadCommand::Uniform4f blue{location, {0, 0, 1, 1}};

    QuadCommand a, b, c;
    a.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, &red, 1);
    b.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, &red, 1);
    c.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, &blue, 1);
    EXPECT_NE(a.getMaterialID(), 0u);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_NE(a.getMaterialID(), c.getMaterialID());
    // A new value on the same command changes its id; the old value brings it back.
    b.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, &blue, 1);
    EXPECT_EQ(b.getMaterialID(), c.getMaterialID());
    b.init(0, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, &red, 1);
    EXPECT_EQ(b.getMaterialID(), a.getMaterialID());

    // Without uniforms of its own a command of a plain program still differs
    // from one that carries none: it draws with another model-view.
    GLProgramState* plain = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    c.init(0, 7, plain, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, nullptr, 0);
    EXPECT_TRUE(c.carriesUniforms());
    b.init(0, 7, plain, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    EXPECT_FALSE(b.carriesUniforms());
    EXPECT_NE(c.getMaterialID(), 0u);
    EXPECT_NE(b.getMaterialID(), c.getMaterialID());
}

TEST(QuadCommandDefaults, StartEmptyWithBlendingOff) {
    QuadCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::QUAD);
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_EQ(command.getTextureID(), 0u);
    EXPECT_EQ(command.getGLProgramState(), nullptr);
    EXPECT_EQ(command.getBlendType(), BlendFunc::DISABLE);
    EXPECT_EQ(command.getQuadCount(), 0);
    EXPECT_FALSE(command.isTransparent());
}

TEST(RenderQueueTest, IndexRunsNegativeZeroPositiveAndSortKeepsZeroInArrivalOrder) {
    struct Probe : RenderCommand {
        explicit Probe(float z) { _globalOrder = z; }
    };
    Probe m1(-1), zeroA(0), p5(5), zeroB(0), m3(-3), p2(2);
    RenderQueue queue;
    for (RenderCommand* c : {static_cast<RenderCommand*>(&m1), static_cast<RenderCommand*>(&zeroA),
                             static_cast<RenderCommand*>(&p5), static_cast<RenderCommand*>(&zeroB),
                             static_cast<RenderCommand*>(&m3), static_cast<RenderCommand*>(&p2)}) {
        queue.push_back(c);
    }
    queue.sort();
    ASSERT_EQ(queue.size(), 6);
    const RenderCommand* expected[] = {&m3, &m1, &zeroA, &zeroB, &p2, &p5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(queue.at(i), expected[i]) << i;
    EXPECT_EQ(queue.at(6), nullptr);
    EXPECT_EQ(queue.at(-1), nullptr);
    queue.clear();
    EXPECT_EQ(queue.size(), 0);

    // Equal orders keep the order in which they came.
    std::vector<Probe> same(40, Probe(4));
    same.insert(same.begin() + 20, Probe(1));
    for (Probe& probe : same) queue.push_back(&probe);
    queue.sort();
    EXPECT_EQ(queue.at(0), &same[20]);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(queue.at(i), &same[static_cast<size_t>(i - 1)]) << i;
    for (int i = 21; i < 41; ++i) EXPECT_EQ(queue.at(i), &same[static_cast<size_t>(i)]) << i;
}

using GroupCommandTest = DirectorTest;

TEST_F(GroupCommandTest, FreedQueueIdsAreReusedBeforeNewQueuesAreMade) {
    auto first = std::make_unique<GroupCommand>();
    auto second = std::make_unique<GroupCommand>();
    const int firstID = first->getRenderQueueID();
    const int secondID = second->getRenderQueueID();
    EXPECT_GT(firstID, 0);
    EXPECT_GT(secondID, 0);
    EXPECT_NE(firstID, secondID);

    first.reset();
    GroupCommand third;
    EXPECT_EQ(third.getRenderQueueID(), firstID);
    // Re-initialising gives the id back and takes a free one again: no new
    // queue while its own is the only free one.
    third.init(2);
    EXPECT_EQ(third.getRenderQueueID(), firstID);
    EXPECT_EQ(third.getGlobalOrder(), 2.0f);
    EXPECT_EQ(director->getRenderer()->createRenderQueue(), std::max(firstID, secondID) + 1);
}

using RendererVisibilityTest = DirectorTest;

// A 100 x 100 window; nodes of 10 x 10 placed by translation.
TEST_F(RendererVisibilityTest, NodesOffTheWindowAreCulled) {
    attachView(100, 100);
    struct Case {
        float x, y;
        bool visible;
    };
    const Case cases[] = {{0, 0, true},    {95, 95, true},   {-9, 0, true},   {0, 99, true},
                          {-11, 0, false}, {101, 50, false}, {50, -11, false}, {50, 120, false}};
    for (const Case& c : cases) {
        Mat4 transform;
        transform.translate(c.x, c.y, 0);
        EXPECT_EQ(director->getRenderer()->checkVisibility(transform, Size(10, 10)), c.visible)
            << c.x << ", " << c.y;
    }
    // A scaled node reaches further.
    Mat4 scaled;
    scaled.translate(-30, 0, 0);
    scaled.m[0] = 4;
    EXPECT_TRUE(director->getRenderer()->checkVisibility(scaled, Size(10, 10)));

    // Only the default camera culls: while a running scene's other pass (or
    // no pass) draws, everything counts as visible.
    director->runWithScene(Scene::create());
    pass();
    pass();
    ASSERT_NE(director->getRunningScene(), nullptr);
    Mat4 far;
    far.translate(500, 500, 0);
    EXPECT_TRUE(director->getRenderer()->checkVisibility(far, Size(10, 10)));
}

}  // namespace
}  // namespace ge::test
