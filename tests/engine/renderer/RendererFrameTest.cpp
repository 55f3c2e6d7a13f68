// The director's frame as the renderer draws it into a back buffer that
// keeps the frame before (age 1): camera passes that draw a node each in
// their own way, a frame where nothing changed, and changes the damage
// tracker must see (a view over the game drawing something else in the same
// box, a quad whose texture coordinates leave the texture), and frames that
// change everywhere, drawn in full without listing them; a rectangle of a
// frame drawn in part gets only the quads of a command that touch it; and
// frames drawn otherwise for the cost model only where that costs no
// refresh.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/Scheduler.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/TextureContent.h"
#include "scene/Camera.h"
#include "support/RenderTestSupport.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {


// A view whose back buffer holds the frame of the last swap; it records the
// damage it is told and shows overlay boxes the test sets.
class KeepingGLView : public FakeGLView {
public:
    static KeepingGLView* create(float width, float height) {
        auto* view = new KeepingGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    int getBufferAge() override { return swaps > 0 ? 1 : 0; }
    void setFrameDamage(bool full, const std::vector<Rect>& rects) override {
        damageFull = full;
        damageRects = rects;
    }
    std::vector<OverlayBox> getOverlayBoxes() const override { return overlays; }

    bool damageFull = true;
    std::vector<Rect> damageRects;
    std::vector<OverlayBox> overlays;
};

// Quads of a texture in one command, drawn with the plain program;
// `colourFor` may give their colour per visiting camera.
class QuadNode : public Node {
public:
    static QuadNode* create(GLuint texture, const V3F_C4B_T2F_Quad& quad) {
        return create(texture, std::vector<V3F_C4B_T2F_Quad>{quad});
    }
    static QuadNode* create(GLuint texture, std::vector<V3F_C4B_T2F_Quad> quads) {
        auto* node = new QuadNode();
        node->_texture = texture;
        node->quads = std::move(quads);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        if (colourFor) {
            const Color4B c = colourFor(Camera::visitingCamera);
            for (V3F_C4B_T2F_Quad& q : quads) {
                for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->colors = c;
            }
        }
        _command.init(_globalZOrder, _texture,
                      GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"),
                      BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), static_cast<std::ptrdiff_t>(quads.size()), transform);
        renderer->addCommand(&_command);
    }
    std::function<Color4B(Camera*)> colourFor;
    std::vector<V3F_C4B_T2F_Quad> quads;

private:
    GLuint _texture = 0;
    QuadCommand _command;
};

class RendererFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        keeping = KeepingGLView::create(kWidth, kHeight);
        director->setOpenGLView(keeping);
        director->setProjection(Director::Projection::_2D);
        // What is drawn in part follows the damage alone, not the timings,
        // weighed by the general weights.
        RendererTestAccess::setFrameTiming(*renderer, false);
        RendererTestAccess::setCostModel(*renderer, DrawCostModel());
        scene = runScene();
    }

    std::vector<RGBA> frameNow() const {
        std::vector<RGBA> pixels(static_cast<std::size_t>(kWidth * kHeight));
        gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // What the last frame, drawn where it changed, left in the buffer equals
    // the same frame drawn in full.
    void expectTheFrameDrawnInFull(const char* what) {
        const std::vector<RGBA> partial = frameNow();
        RendererTestAccess::redrawLastFrameInFull(*renderer);
        const std::vector<RGBA> full = frameNow();
        int differing = 0;
        for (std::size_t i = 0; i < full.size(); ++i) differing += partial[i] != full[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << what;
    }

    // Frames until one shows nothing new (two frames that change most of
    // the surface in a row are followed by a few drawn in full).
    void settle() {
        for (int i = 0; i < 20 && !renderer->isLastFrameUnchanged(); ++i) pass();
        ASSERT_TRUE(renderer->isLastFrameUnchanged());
    }

    KeepingGLView* keeping = nullptr;
    Scene* scene = nullptr;
};

TEST_F(RendererFrameTest, EachCameraPassDrawsTheNodeItsOwnWay) {
    // A second camera sees the world 20 pixels further right.
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    scene->addChild(second);
    second->setPosition3D(Vec3(-20, 0, 0));
    QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}), makeQuad(Rect(8, 8, 8, 8)));
    node->setCameraMask(1 | 2);
    node->colourFor = [second](Camera* camera) { return camera == second ? Color4B::RED : Color4B::GREEN; };
    scene->addChild(node);
    for (int i = 0; i < 3; ++i) {
        pass();
        EXPECT_EQ(pixelAt(12, 12), kGreen) << "frame " << i;
        EXPECT_EQ(pixelAt(32, 12), kRed) << "frame " << i;
        EXPECT_EQ(pixelAt(52, 12), (RGBA{0, 0, 0, 255})) << "frame " << i;
    }
}

TEST_F(RendererFrameTest, AFrameWhereNothingChangedIsNeitherDrawnNorShown) {
    QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}), makeQuad(Rect(8, 8, 8, 8)));
    scene->addChild(node);
    int updates = 0;
    director->getScheduler()->schedule([&](float) { ++updates; }, this, 0, false, "count");
    pass();
    pass();
    const int swaps = keeping->swaps;
    const int updatesBefore = updates;
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(keeping->swaps, swaps);
    EXPECT_EQ(updates, updatesBefore + 3);  // the frames still ran
    EXPECT_TRUE(renderer->isLastFrameUnchanged());
    EXPECT_EQ(renderer->getSceneBatches(), 0);

    node->setPosition(20, 0);
    pass();
    EXPECT_EQ(keeping->swaps, swaps + 1);
    EXPECT_FALSE(renderer->isLastFrameUnchanged());
    EXPECT_EQ(pixelAt(30, 12), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(12, 12), (RGBA{0, 0, 0, 255}));
    director->getScheduler()->unschedule("count", this);
}

// A view over the game that draws something else in the same box (turned,
// a new picture) changes the frame under it.
TEST_F(RendererFrameTest, AnOverlayDrawingSomethingElseInItsBoxIsRedrawn) {
    const Rect box(40, 40, 10, 10);
    keeping->overlays = {{box, false, 1}};
    pass();
    pass();
    pass();
    ASSERT_TRUE(renderer->isLastFrameUnchanged());
    keeping->overlays = {{box, false, 2}};
    pass();
    ASSERT_FALSE(keeping->damageFull);
    bool covered = false;
    for (const Rect& r : keeping->damageRects) covered = covered || r.containsPoint(Vec2(45, 45));
    EXPECT_TRUE(covered);
}

// Texture coordinates past the texture's edge draw its clamped edge across
// the rest of the quad: a quad that moves away leaves none of it behind.
TEST_F(RendererFrameTest, AQuadWhoseTextureCoordinatesLeaveTheTextureIsRedrawnWhole) {
    // 8 x 8, clear but for its opaque right column.
    std::vector<RGBA> texels(64, RGBA{0, 0, 0, 0});
    for (int y = 0; y < 8; ++y) texels[static_cast<std::size_t>(y * 8 + 7)] = RGBA{255, 0, 0, 255};
    const GLuint texture = makeTexture(8, 8, texels);
    noteTextureContentChanged(texture);
    setTextureCoverage(texture, measureTextureCoverage(texels[0].data(), 8, 8, 32, 4, 0));
    // u runs from 0 to 6: all but the quad's first eighth is red, across
    // both columns of 32 x 32-pixel tiles.
    V3F_C4B_T2F_Quad quad = makeQuad(Rect(0, 0, 48, 8));
    quad.tr.texCoords.u = quad.br.texCoords.u = 6.0f;
    QuadNode* node = QuadNode::create(texture, quad);
    node->setPosition(4, 20);
    scene->addChild(node);
    pass();
    pass();
    ASSERT_EQ(pixelAt(40, 24), kRed);
    node->setPosition(4, 2);
    pass();
    ASSERT_FALSE(keeping->damageFull);
    EXPECT_EQ(pixelAt(40, 24), (RGBA{0, 0, 0, 255}));
    expectTheFrameDrawnInFull("after the move");
}

// Frames that change everywhere are drawn in full without being listed for
// the damage tracker; once they stop, frames are listed again within a few
// and a still frame shows nothing new. Frames that change in part are always
// listed.
TEST_F(RendererFrameTest, FramesThatChangeEverywhereAreDrawnInFullUnlistedUntilTheyStop) {
    QuadNode* small = QuadNode::create(makeSolidTexture({255, 255, 255, 255}), makeQuad(Rect(2, 2, 4, 4)));
    scene->addChild(small);
    for (int i = 0; i < 12; ++i) {
        small->setPosition(static_cast<float>(i % 2), 0);
        pass();
        EXPECT_TRUE(RendererTestAccess::lastFrameStats(*renderer).listed) << "frame " << i;
    }
    EXPECT_FALSE(keeping->damageFull);

    QuadNode* large = QuadNode::create(makeSolidTexture({0, 0, 255, 255}), makeQuad(Rect(1, 1, 62, 62)));
    scene->addChild(large);
    int unlisted = 0;
    for (int i = 0; i < 12; ++i) {
        large->setPosition(static_cast<float>(i % 2), 0);
        pass();
        EXPECT_TRUE(keeping->damageFull) << "frame " << i;
        unlisted += RendererTestAccess::lastFrameStats(*renderer).listed ? 0 : 1;
    }
    EXPECT_GT(unlisted, 0);

    int frames = 0;
    while (!renderer->isLastFrameUnchanged() && frames < 40) {
        pass();
        ++frames;
    }
    EXPECT_TRUE(renderer->isLastFrameUnchanged()) << "after " << frames << " still frames";
    EXPECT_TRUE(RendererTestAccess::lastFrameStats(*renderer).listed);
    small->setPosition(8, 8);
    pass();
    EXPECT_FALSE(keeping->damageFull);
    expectTheFrameDrawnInFull("the small quad moved after the large one stopped");
}

// A command's quads far from what changed are not drawn again: the frame
// drawn in part sends the changed quad only, and equals the frame drawn in
// full.
TEST_F(RendererFrameTest, ARectangleGetsOnlyTheQuadsOfACommandThatTouchIt) {
    QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}),
                                      std::vector<V3F_C4B_T2F_Quad>{makeQuad(Rect(2, 2, 6, 6), Color4B::GREEN),
                                                                    makeQuad(Rect(40, 2, 6, 6), Color4B::GREEN),
                                                                    makeQuad(Rect(40, 40, 6, 6), Color4B::GREEN)});
    scene->addChild(node);
    settle();
    for (V3F_C4B_T2F* v : {&node->quads[1].tl, &node->quads[1].bl, &node->quads[1].tr, &node->quads[1].br}) {
        v->colors = Color4B::RED;
    }
    pass();
    ASSERT_FALSE(keeping->damageFull);
    EXPECT_EQ(pixelAt(42, 4), kRed);
    EXPECT_EQ(renderer->getSceneVertices(), 6);  // one quad's indices
    expectTheFrameDrawnInFull("one quad of three changed");
}

// Where frames are timed for the cost model, now and then one is drawn
// otherwise than its cheapest way, for the model to see other mixes: one
// drawn in part is drawn whole, and one the part factor has drawn whole is
// drawn in part. Only where the model predicts it ends in the same refresh:
// with no time to spare, never. Either way the frame is right.
TEST_F(RendererFrameTest, FramesAreDrawnOtherwiseForTheCostModelOnlyWhereThatCostsNoRefresh) {
    struct Case {
        const char* what;
        Rect changing;      // a quad that changes colour every frame
        double partFactor;  // what the model starts from
        double frameMs;
        int drawnOtherwise;  // 0: never; 1: whole now and then; 2: in part now and then
    };
    const Case cases[] = {
        {"small change, time to spare: drawn whole now and then", Rect(2, 2, 4, 4), 1, 1e6, 1},
        {"small change, no time: always in part", Rect(2, 2, 4, 4), 1, 1e-6, 0},
        // Half the tiles, and their draw call: by a part factor of 2, dearer
        // than the whole frame.
        {"large change drawn whole, time to spare: in part now and then", Rect(0, 0, 60, 20), 2, 1e6, 2},
        {"large change drawn whole, no time: always whole", Rect(0, 0, 60, 20), 2, 1e-6, 0},
    };
    RendererTestAccess::setFrameTiming(*renderer, true);
    const GLuint white = makeSolidTexture({255, 255, 255, 255});
    for (const Case& c : cases) {
        QuadNode* node = QuadNode::create(white, makeQuad(c.changing));
        scene->addChild(node);
        settle();
        // A model that has timed a whole frame: it knows what one takes.
        DrawCostModel model({DrawCostModel::kStartCallPixels, 0, c.partFactor});
        model.addSample(kWidth * kHeight, 1, 0.5);
        RendererTestAccess::setCostModel(*renderer, model);
        renderer->setFrameTime(c.frameMs);
        int timed = 0, otherwise = 0;
        for (int i = 0; i < 80; ++i) {
            node->colourFor = [i](Camera*) { return i % 2 ? Color4B::RED : Color4B::GREEN; };
            pass();
            const Renderer::FrameStats& stats = RendererTestAccess::lastFrameStats(*renderer);
            timed += stats.timed ? 1 : 0;
            if (!stats.forModel) continue;
            // The first such frame: what the model learns from it may
            // change what is cheapest after it.
            if (otherwise++ == 0) EXPECT_EQ(stats.full, c.drawnOtherwise == 1) << c.what;
            expectTheFrameDrawnInFull(c.what);
        }
        EXPECT_GT(timed, 10) << c.what;
        EXPECT_EQ(otherwise > 0, c.drawnOtherwise != 0) << c.what;
        node->removeFromParent();
    }
    renderer->setFrameTime(1000.0 / 60);
}

// What drawing in part cost on one screen is forgotten when the director
// replaces it: the part factor starts again from its starting value.
TEST_F(RendererFrameTest, ReplacingTheScreenForgetsWhatDrawingInPartCostOnTheLastOne) {
    // Two whole frames of different sizes, then large frames in part that
    // took twice what the model predicts for them.
    DrawCostModel model;
    model.addSample(4e5, 40, 6);
    model.addSample(1.4e6, 10, 15);
    for (int i = 0; i < DrawCostModel::kTrustAfter; ++i) model.addPartSample(1.2e6, 10, 2, model.cost(1.4e6, 10), 30);
    ASSERT_GT(model.partFactor(), 1.5);
    RendererTestAccess::setCostModel(*renderer, model);
    pass();
    EXPECT_EQ(RendererTestAccess::partFactor(*renderer), model.partFactor()) << "a frame of the same screen";
    director->replaceScene(Scene::create());
    pass();
    EXPECT_EQ(RendererTestAccess::partFactor(*renderer), 1);
}

}  // namespace
}  // namespace ge::test
