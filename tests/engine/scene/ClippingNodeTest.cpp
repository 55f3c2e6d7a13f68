// Clipping nodes read back on both buffer paths: the content shows only
// where the stencil drew (outside it when inverted), nested nodes intersect,
// an alpha threshold clips by the stencil's opaque texels, and the stencil
// state is as it was once the node's commands have run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionManager.h"
#include "actions/MoveBy.h"
#include "gl/GLFunctions.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {


// A textured quad of its content size, drawn with its own program state.
class QuadNode : public Node {
public:
    static QuadNode* create(GLuint texture, const Size& size) {
        auto* node = new QuadNode();
        node->_texture = texture;
        node->setContentSize(size);
        node->_quad = makeQuad(Rect(0, 0, size.width, size.height));
        node->setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        _command.init(_globalZOrder, _texture, getGLProgramState(), BlendFunc::ALPHA_NON_PREMULTIPLIED,
                      &_quad, 1, transform);
        renderer->addCommand(&_command);
    }

private:
    GLuint _texture = 0;
    V3F_C4B_T2F_Quad _quad;
    QuadCommand _command;
};

// Records the stencil layer current when its command runs.
class LayerProbe : public Node {
public:
    static LayerProbe* create(std::vector<int>* seen) {
        auto* node = new LayerProbe();
        node->_seen = seen;
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        _command.func = [this] { _seen->push_back(ClippingNode::getCurrentStencilLayer()); };
        renderer->addCommand(&_command);
    }

private:
    std::vector<int>* _seen = nullptr;
    CustomCommand _command;
};

class ClippingNodeTest : public RenderPathTest {
protected:
    void SetUp() override {
        RenderPathTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScene();
    }

    static LayerColor* rectangle(const Rect& r, const Color4B& colour = Color4B(255, 255, 255, 255)) {
        LayerColor* layer = LayerColor::create(colour, r.size.width, r.size.height);
        layer->setPosition(r.origin);
        return layer;
    }

    // A clipping node with a rectangular stencil and green content over the window.
    static ClippingNode* clipTo(const Rect& r) {
        ClippingNode* clip = ClippingNode::create();
        clip->setStencil(rectangle(r));
        clip->addChild(rectangle(Rect(0, 0, kWidth, kHeight), Color4B(0, 255, 0, 255)));
        return clip;
    }

    void expectStencilLeftAlone() {
        EXPECT_EQ(ClippingNode::getCurrentStencilLayer(), -1);
        EXPECT_FALSE(gl().IsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    Scene* scene = nullptr;
};

TEST_P(ClippingNodeTest, ContentShowsOnlyInsideTheStencil) {
    scene->addChild(clipTo(Rect(16, 16, 32, 32)));
    pass();
    EXPECT_EQ(pixelAt(32, 32), kGreen);
    EXPECT_EQ(pixelAt(16, 16), kGreen);
    EXPECT_EQ(pixelAt(15, 32), kBlack);
    EXPECT_EQ(pixelAt(48, 32), kBlack);
    EXPECT_EQ(pixelAt(32, 50), kBlack);
    expectStencilLeftAlone();
}

TEST_P(ClippingNodeTest, InvertedContentShowsOnlyOutside) {
    ClippingNode* clip = clipTo(Rect(16, 16, 32, 32));
    clip->setInverted(true);
    scene->addChild(clip);
    pass();
    EXPECT_EQ(pixelAt(32, 32), kBlack);
    EXPECT_EQ(pixelAt(8, 8), kGreen);
    EXPECT_EQ(pixelAt(56, 40), kGreen);
    expectStencilLeftAlone();
}

TEST_P(ClippingNodeTest, NestedNodesUseConsecutiveLayersAndIntersect) {
    std::vector<int> layers;
    ClippingNode* outer = clipTo(Rect(0, 0, 40, 40));
    ClippingNode* inner = clipTo(Rect(24, 24, 40, 40));
    outer->addChild(LayerProbe::create(&layers));
    inner->addChild(LayerProbe::create(&layers));
    outer->addChild(inner);
    scene->addChild(outer);
    pass();

    EXPECT_EQ(layers, (std::vector<int>{0, 1}));
    EXPECT_EQ(pixelAt(32, 32), kGreen);  // inside both
    EXPECT_EQ(pixelAt(10, 10), kGreen);  // the outer node's own content
    EXPECT_EQ(pixelAt(50, 50), kBlack);  // inside the inner stencil only
    EXPECT_EQ(pixelAt(50, 10), kBlack);
    expectStencilLeftAlone();
}

// A stencil texture whose left half is transparent: with a threshold only
// the opaque half counts; without one the whole quad does.
TEST_P(ClippingNodeTest, AlphaThresholdClipsByTheStencilsOpaqueTexels) {
    const GLuint halfOpaque = makeTexture(2, 1, {{255, 255, 255, 0}, {255, 255, 255, 255}});
    struct Case {
        float threshold;
        RGBA left, right;
    };
    const Case cases[] = {{0.05f, kBlack, kGreen}, {1.0f, kGreen, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        ClippingNode* clip = ClippingNode::create();
        clip->setStencil(QuadNode::create(halfOpaque, Size(kWidth, kHeight)));
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(rectangle(Rect(0, 0, kWidth, kHeight), Color4B(0, 255, 0, 255)));
        scene->addChild(clip);
        pass();
        EXPECT_EQ(pixelAt(16, 32), c.left);
        EXPECT_EQ(pixelAt(48, 32), c.right);
        expectStencilLeftAlone();
        clip->removeFromParent();
    }
}

// Nodes nested deeper than the stencil has bits draw their content without
// their own clipping, still inside the outer ones, and say so once.
TEST_P(ClippingNodeTest, NestingDeeperThanTheStencilBitsDrawsUnclippedAndLogsOnce) {
    GLint bits = 0;
    gl().GetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GT(bits, 0);
    Node* parent = scene;
    for (int level = 0; level <= bits; ++level) {
        const bool deepest = level == bits;
        // The outermost clips to the left 48 columns, the deepest to a corner.
        const Rect stencil = level == 0 ? Rect(0, 0, 48, kHeight)
                             : deepest  ? Rect(0, 0, 8, 8)
                                        : Rect(0, 0, kWidth, kHeight);
        ClippingNode* clip = deepest ? clipTo(stencil) : ClippingNode::create();
        if (!deepest) clip->setStencil(rectangle(stencil));
        parent->addChild(clip);
        parent = clip;
    }
    // Drawn after the clipping nodes: the colour mask must be back.
    scene->addChild(rectangle(Rect(60, 0, 4, 4), Color4B(255, 0, 0, 255)));

    testing::internal::CaptureStdout();
    pass();
    pass();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "stencil bits"), 1u) << out;

    EXPECT_EQ(pixelAt(4, 4), kGreen);
    EXPECT_EQ(pixelAt(32, 32), kGreen);  // outside the deepest stencil
    EXPECT_EQ(pixelAt(56, 32), kBlack);  // outside the outermost
    EXPECT_EQ(pixelAt(62, 2), (RGBA{255, 0, 0, 255}));
    expectStencilLeftAlone();
}

TEST_P(ClippingNodeTest, StencilStateIsRestoredAfterTheNode) {
    for (const bool enabledBefore : {false, true}) {
        SCOPED_TRACE(enabledBefore);
        ClippingNode* clip = clipTo(Rect(16, 16, 32, 32));
        scene->addChild(clip);
        if (enabledBefore) gl().Enable(GL_STENCIL_TEST);
        gl().StencilFunc(GL_LEQUAL, 3, 0x0F);
        gl().StencilOp(GL_INCR, GL_DECR, GL_INVERT);
        gl().StencilMask(0xF0);
        pass();

        EXPECT_EQ(gl().IsEnabled(GL_STENCIL_TEST), enabledBefore ? GL_TRUE : GL_FALSE);
        const std::pair<GLenum, GLint> expected[] = {
            {GL_STENCIL_FUNC, GL_LEQUAL},        {GL_STENCIL_REF, 3},
            {GL_STENCIL_VALUE_MASK, 0x0F},       {GL_STENCIL_FAIL, GL_INCR},
            {GL_STENCIL_PASS_DEPTH_FAIL, GL_DECR}, {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
            {GL_STENCIL_WRITEMASK, 0xF0}};
        for (const auto& [name, value] : expected) {
            GLint actual = 0;
            gl().GetIntegerv(name, &actual);
            EXPECT_EQ(actual, value) << std::hex << name;
        }
        GLboolean depthWrites = GL_FALSE;
        gl().GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);
        EXPECT_EQ(ClippingNode::getCurrentStencilLayer(), -1);

        gl().Disable(GL_STENCIL_TEST);
        gl().StencilFunc(GL_ALWAYS, 0, ~0u);
        gl().StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl().StencilMask(~0u);
        clip->removeFromParent();
    }
}

TEST_P(ClippingNodeTest, WithoutChildrenNothingIsQueued) {
    std::vector<int> visits;
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(LayerProbe::create(&visits));
    scene->addChild(clip);
    pass();
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

TEST_P(ClippingNodeTest, TheStencilLivesAndActsWithTheNode) {
    Node* stencil = rectangle(Rect(0, 0, 8, 8));
    stencil->retain();
    director->getActionManager()->addAction(MoveBy::create(1.0f, Vec2(30, 0)), stencil, true);
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(stencil);
    clip->addChild(rectangle(Rect(0, 0, kWidth, kHeight), Color4B(0, 255, 0, 255)));
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_EQ(stencil->getParent(), nullptr);
    for (int i = 0; i < 61; ++i) pass();
    EXPECT_NEAR(stencil->getPositionX(), 30.0f, 0.01f);
    EXPECT_EQ(pixelAt(34, 4), kGreen);  // where the stencil moved to
    EXPECT_EQ(pixelAt(4, 4), kBlack);
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
    stencil->release();
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, ClippingNodeTest, ::testing::Bool(), bufferPathName);

}  // namespace
}  // namespace ge::test
