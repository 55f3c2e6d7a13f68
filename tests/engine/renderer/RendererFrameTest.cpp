// The director's frame as the renderer draws it into a back buffer that
// keeps the frame before (age 1): camera passes that draw a node each in
// their own way, a frame where nothing changed, and changes the damage
// tracker must see (a view over the game drawing something else in the same
// box, a quad whose texture coordinates leave the texture); a frame right
// after frames that changed everywhere drawn in part; a frame drawn in part
// that makes and sends each command once and draws only the quads of a
// command that touch its rectangles; clears only of what needs one;
// commands left out where a later quad covers them; and particles that
// step, then stop.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/Scheduler.h"
#include "engine/particles/ParticleTestSupport.h"
#include "gl/GLFunctions.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/Occluders.h"
#include "renderer/QuadCommand.h"
#include "renderer/TextureContent.h"
#include "scene/Camera.h"
#include "sprites/Sprite.h"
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
        // What is drawn in part is weighed by the general weights.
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

    // A white texture of one texel; the caller releases it.
    Texture2D* newWhiteTexel() {
        auto* texture = new Texture2D();
        const RGBA white{255, 255, 255, 255};
        EXPECT_TRUE(texture->initWithData(white.data(), 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        return texture;
    }

    // A quad over the whole surface, first in the scene.
    QuadNode* addBackground() {
        QuadNode* background =
            QuadNode::create(makeSolidTexture({255, 255, 255, 255}), makeQuad(Rect(0, 0, kWidth, kHeight)));
        scene->addChild(background);
        return background;
    }

    // Six frames whose background changes colour everywhere, each drawn
    // whole (`each` runs before each); the frame after them is listed by runs.
    void framesDrawnWhole(QuadNode* background, const std::function<void(int)>& each) {
        for (int i = 1; i <= 6; ++i) {
            background->colourFor = [i](Camera*) {
                return i % 2 ? Color4B(40, 80, 120, 255) : Color4B(120, 80, 40, 255);
            };
            if (each) each(i);
            pass();
            EXPECT_TRUE(keeping->damageFull) << "frame " << i;
        }
        ASSERT_TRUE(renderer->listsByRuns());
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

// Frames that change everywhere are drawn whole, each because every tile
// changed; the first frame that changes in part after them is drawn in part.
TEST_F(RendererFrameTest, AFrameAfterFramesThatChangedEverywhereIsDrawnInPart) {
    QuadNode* small = QuadNode::create(makeSolidTexture({255, 255, 255, 255}), makeQuad(Rect(2, 2, 4, 4)));
    scene->addChild(small);
    QuadNode* large = QuadNode::create(makeSolidTexture({0, 0, 255, 255}), makeQuad(Rect(1, 1, 62, 62)));
    scene->addChild(large);
    settle();
    for (int i = 0; i < 12; ++i) {
        large->setPosition(static_cast<float>((i + 1) % 2), 0);
        pass();
        EXPECT_TRUE(keeping->damageFull) << "frame " << i;
        EXPECT_EQ(RendererTestAccess::lastFrameStats(*renderer).whole, Renderer::Whole::EVERY_TILE) << "frame " << i;
    }
    small->setPosition(8, 8);
    pass();
    EXPECT_FALSE(keeping->damageFull);
    EXPECT_EQ(RendererTestAccess::lastFrameStats(*renderer).whole, Renderer::Whole::NOT);
    expectTheFrameDrawnInFull("the small quad moved after the large one stopped");
}

// After frames drawn whole the frame is listed by runs of commands; a
// command of quads all over the surface that then changes in one quad is
// drawn in part again within a few frames, each frame as the frame drawn
// whole.
TEST_F(RendererFrameTest, ACommandThatChangesInOneQuadAfterFramesDrawnWholeIsDrawnInPartAgain) {
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (const Vec2& at : {Vec2(2, 2), Vec2(40, 2), Vec2(2, 40), Vec2(40, 40)}) {
        quads.push_back(makeQuad(Rect(at.x, at.y, 6, 6), Color4B::GREEN));
    }
    QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}), quads);
    scene->addChild(node);
    settle();
    const auto paint = [&](std::size_t first, std::size_t last, const Color4B& colour) {
        for (std::size_t i = first; i <= last; ++i) {
            for (V3F_C4B_T2F* v : {&node->quads[i].tl, &node->quads[i].bl, &node->quads[i].tr, &node->quads[i].br}) {
                v->colors = colour;
            }
        }
    };
    for (int i = 0; i < 4; ++i) {
        paint(0, 3, i % 2 ? Color4B::GREEN : Color4B::RED);
        pass();
        EXPECT_TRUE(keeping->damageFull) << "every quad changed, frame " << i;
    }
    int whole = 0;
    bool inPart = false;
    for (int i = 0; i < 16 && !inPart; ++i) {
        paint(3, 3, i % 2 ? Color4B::GREEN : Color4B::RED);
        pass();
        inPart = !keeping->damageFull;
        whole += inPart ? 0 : 1;
        expectTheFrameDrawnInFull("the last quad changed");
    }
    ASSERT_TRUE(inPart) << "drawn in part again";
    EXPECT_LE(whole, 9);
    ASSERT_EQ(keeping->damageRects.size(), 1u);
    EXPECT_TRUE(keeping->damageRects[0].containsPoint(Vec2(42, 42)));
    EXPECT_FALSE(keeping->damageRects[0].containsPoint(Vec2(4, 4)));
}

// Listed by runs, a sprite that moved makes its run new without a
// comparison of what it draws: a run whose small sprite moves inside the
// same box in each frame drawn whole, and once more after them, is redrawn
// each time, and the frame drawn in part equals the frame drawn whole.
TEST_F(RendererFrameTest, ASpriteMovingInsideItsRunsBoxIsRedrawnAfterFramesDrawnWhole) {
    Texture2D* texture = newWhiteTexel();
    QuadNode* background = addBackground();
    Sprite* large = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    texture->release();
    large->setScale(20);
    large->setPosition(20, 20);
    large->setColor(Color3B::BLUE);
    Sprite* small = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    small->setScale(4);
    small->setColor(Color3B::RED);
    scene->addChild(large);
    scene->addChild(small);
    const auto moveSmall = [&](int frame) { small->setPosition(frame % 2 ? 16.0f : 24.0f, 20.0f); };
    moveSmall(0);
    settle();
    framesDrawnWhole(background, moveSmall);
    if (HasFatalFailure()) return;
    moveSmall(7);
    pass();
    EXPECT_FALSE(keeping->damageFull);
    expectTheFrameDrawnInFull("the small sprite moved inside its run's box");
}

// Listed by runs, a particle system that stepped since its last frame is
// taken as changed without a comparison of its quads: after frames drawn
// whole, its moving particles are redrawn and the frame drawn in part
// equals the frame drawn whole; paused, it leaves the frames unchanged.
TEST_F(RendererFrameTest, ParticlesAreRedrawnWhileTheyStepAndNotOnceTheyStop) {
    Texture2D* texture = newWhiteTexel();
    QuadNode* background = addBackground();
    QuadSystem* particles = QuadSystem::create(8);
    ASSERT_NE(particles, nullptr);
    setQuietSettings(particles);
    particles->setStartColor(Color4F(1, 0, 0, 1));
    particles->setEndColor(Color4F(1, 0, 0, 1));
    particles->setStartSize(4.0f);
    particles->setGravity(Vec2(0, 0));
    particles->setSpeed(60.0f);
    particles->setAngle(0.0f);
    particles->setTexture(texture);
    texture->release();
    particles->setPosition(10, kHeight / 2.0f);
    scene->addChild(particles);
    // Frames drawn whole; then one where only the particles change.
    framesDrawnWhole(background, nullptr);
    if (HasFatalFailure()) return;
    pass();
    EXPECT_FALSE(keeping->damageFull);
    EXPECT_FALSE(renderer->isLastFrameUnchanged());
    expectTheFrameDrawnInFull("the particles moved");
    particles->pause();
    framesDrawnWhole(background, nullptr);
    if (HasFatalFailure()) return;
    pass();
    EXPECT_TRUE(renderer->isLastFrameUnchanged()) << "the paused particles were taken as changed";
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

// A command whose quads lie in two rectangles of a frame drawn in part is
// made and sent once, and drawn in each rectangle under its scissor.
TEST_F(RendererFrameTest, AFrameDrawnInPartSendsEachCommandOnce) {
    QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}),
                                      std::vector<V3F_C4B_T2F_Quad>{makeQuad(Rect(2, 2, 6, 6), Color4B::GREEN),
                                                                    makeQuad(Rect(50, 50, 6, 6), Color4B::GREEN)});
    scene->addChild(node);
    settle();
    // Draw calls weighing little: two rectangles of a quarter of the
    // surface each cost less than the whole.
    RendererTestAccess::setCostModel(*renderer, DrawCostModel({DrawCostModel::kMinCallPixels, 0}));
    node->colourFor = [](Camera*) { return Color4B::RED; };
    GLCallCounter calls({GLEntry::BufferData, GLEntry::BufferSubData, GLEntry::MapBufferOES, GLEntry::DrawElements});
    pass();
    ASSERT_FALSE(keeping->damageFull);
    ASSERT_EQ(keeping->damageRects.size(), 2u);
    EXPECT_EQ(calls.count(GLEntry::BufferData, GL_ARRAY_BUFFER), 1) << "the quads sent once";
    EXPECT_LE(calls.count(GLEntry::BufferSubData) + calls.count(GLEntry::MapBufferOES), 1);
    EXPECT_EQ(calls.count(GLEntry::DrawElements), 2) << "drawn in each rectangle";
    EXPECT_EQ(renderer->getSceneVertices(), 2 * 12) << "each draw call with the run of both quads";
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(pixelAt(52, 52), kRed);
    expectTheFrameDrawnInFull("two quads of one command changed, far apart");
}

// A frame is drawn whole where that costs no more than its rectangles (or
// one box around them) by the cost model's weights (draw calls, the quads
// they send, clears, rectangles), and says so; else in its rectangles. Two
// quads of one command in opposite corners change.
TEST_F(RendererFrameTest, AFrameIsDrawnWholeOnlyWhereThatCostsNoMoreThanDrawingItInPart) {
    struct Case {
        const char* what;
        DrawCostModel::Weights weights;
        Renderer::Whole whole;
        std::size_t rects;  // of a frame drawn in part
    };
    const Case cases[] = {
        {"calls and rectangles weigh little", {DrawCostModel::kMinCallPixels, 0}, Renderer::Whole::NOT, 2},
        {"a rectangle weighs more than the surface", {DrawCostModel::kMinCallPixels, 2 * kWidth * kHeight},
         Renderer::Whole::CHEAPER, 0},
        {"a draw call weighs the surface", {kWidth * kHeight, 0}, Renderer::Whole::CHEAPER, 0},
        // Drawn in part, the command's two quads are sent in each rectangle.
        {"a quad sent weighs the surface", {DrawCostModel::kMinCallPixels, 0, kWidth * kHeight},
         Renderer::Whole::CHEAPER, 0},
        {"a clear under a scissor weighs the surface", {DrawCostModel::kMinCallPixels, 0, 0, 1, kWidth * kHeight},
         Renderer::Whole::CHEAPER, 0},
    };
    for (const Case& c : cases) {
        QuadNode* node = QuadNode::create(makeSolidTexture({255, 255, 255, 255}),
                                          std::vector<V3F_C4B_T2F_Quad>{makeQuad(Rect(2, 2, 6, 6), Color4B::GREEN),
                                                                        makeQuad(Rect(50, 50, 6, 6), Color4B::GREEN)});
        scene->addChild(node);
        RendererTestAccess::setCostModel(*renderer, DrawCostModel(c.weights));
        settle();
        node->colourFor = [](Camera*) { return Color4B::RED; };
        pass();
        EXPECT_EQ(RendererTestAccess::lastFrameStats(*renderer).whole, c.whole) << c.what;
        EXPECT_EQ(keeping->damageFull, c.whole != Renderer::Whole::NOT) << c.what;
        if (!keeping->damageFull) {
            EXPECT_EQ(keeping->damageRects.size(), c.rects) << c.what;
            expectTheFrameDrawnInFull(c.what);
        }
        EXPECT_EQ(pixelAt(52, 52), kRed) << c.what;
        node->removeFromParent();
        pass();
    }
}

// A buffer is cleared only where the frame needs it: the depth and the
// stencil where a command may test them (one drawn by its own code), the
// colour not where the first command drawn over the area covers it with
// pixels that take nothing from what was there (an opaque quad drawn
// without blending).
TEST_F(RendererFrameTest, AFrameClearsOnlyWhatItsCommandsNeedCleared) {
    const GLbitfield colour = GL_COLOR_BUFFER_BIT, depthStencil = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    struct Case {
        const char* what;
        Color4B background;  // over the whole surface; alpha 0: none
        bool underIt;        // the changing quad drawn before the background
        bool ownCode;        // and a command drawn by its own code
        bool full;
        GLbitfield cleared;  // the bits of the frame's clears
    };
    const Case cases[] = {
        {"an opaque quad covers the surface", Color4B(40, 80, 120, 255), false, false, false, 0},
        {"nothing covers it", Color4B(0, 0, 0, 0), false, false, false, colour},
        {"a translucent quad covers it", Color4B(40, 80, 120, 128), false, false, false, colour},
        {"the opaque quad is drawn after what changed", Color4B(40, 80, 120, 255), true, false, false, colour},
        {"a command drawn by its own code", Color4B(40, 80, 120, 255), false, true, true, depthStencil},
    };
    const GLuint opaque = makeSolidTexture({255, 255, 255, 255});
    const RGBA white{255, 255, 255, 255};
    setTextureCoverage(opaque, measureTextureCoverage(white.data(), 1, 1, 4, 4, 0));
    for (const Case& c : cases) {
        Node* root = Node::create();
        scene->addChild(root);
        QuadNode* changing = QuadNode::create(opaque, makeQuad(Rect(40, 40, 6, 6)));
        if (c.underIt) root->addChild(changing);
        if (c.background.a > 0) {
            root->addChild(QuadNode::create(opaque, makeQuad(Rect(0, 0, kWidth, kHeight), c.background)));
        }
        if (!c.underIt) root->addChild(changing);
        CustomCommand own;
        own.init(0);
        auto* drawsItself = Node::create();
        if (c.ownCode) {
            // A node whose draw adds the command.
            struct OwnDraw : Node {
                CustomCommand* command = nullptr;
                void draw(Renderer* r, const Mat4&, uint32_t) override { r->addCommand(command); }
            };
            auto* node = new OwnDraw();
            node->command = &own;
            node->autorelease();
            drawsItself = node;
        }
        root->addChild(drawsItself);
        if (c.ownCode) {
            pass();  // drawn whole every frame: nothing settles
        } else {
            settle();
        }
        changing->colourFor = [](Camera*) { return Color4B::RED; };
        GLCallCounter clears({GLEntry::Clear});
        pass();
        EXPECT_EQ(keeping->damageFull, c.full) << c.what;
        GLbitfield cleared = 0;
        for (GLbitfield bits : {colour, depthStencil, colour | depthStencil}) {
            if (clears.count(GLEntry::Clear, bits) > 0) cleared |= bits;
        }
        EXPECT_EQ(cleared, c.cleared) << c.what;
        EXPECT_EQ(RendererTestAccess::lastFrameStats(*renderer).clears, clears.count(GLEntry::Clear)) << c.what;
        if (!c.full) expectTheFrameDrawnInFull(c.what);
        root->removeFromParent();
    }
}

// Frames drawn whole one after another (each listed by runs of commands
// after the first) clear the colour no more than a frame listed by quads:
// not where an opaque quad drawn first covers the whole surface.
TEST_F(RendererFrameTest, FramesDrawnWholeInARowClearNothingAnOpaqueBackgroundCovers) {
    const GLuint opaque = makeSolidTexture({255, 255, 255, 255});
    const RGBA white{255, 255, 255, 255};
    setTextureCoverage(opaque, measureTextureCoverage(white.data(), 1, 1, 4, 4, 0));
    QuadNode* background = QuadNode::create(opaque, makeQuad(Rect(0, 0, kWidth, kHeight), Color4B(40, 80, 120, 255)));
    scene->addChild(background);
    scene->addChild(QuadNode::create(opaque, makeQuad(Rect(40, 40, 6, 6), Color4B::GREEN)));
    settle();
    for (int i = 0; i < 4; ++i) {
        background->colourFor = [i](Camera*) { return i % 2 ? Color4B(40, 80, 120, 255) : Color4B(120, 80, 40, 255); };
        GLCallCounter clears({GLEntry::Clear});
        pass();
        EXPECT_TRUE(keeping->damageFull) << "frame " << i;
        for (GLbitfield bits : {GLbitfield(GL_COLOR_BUFFER_BIT), GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                                                                             GL_STENCIL_BUFFER_BIT)}) {
            EXPECT_EQ(clears.count(GLEntry::Clear, bits), 0) << "frame " << i;
        }
        EXPECT_EQ(pixelAt(2, 2), (RGBA{static_cast<uint8_t>(i % 2 ? 40 : 120), 80, static_cast<uint8_t>(i % 2 ? 120 : 40), 255}));
    }
}

// Of a frame drawn in part, what a later quad covers whatever was under it
// is left out of the commands before it: the background and a quad that
// changes colour under a sprite opaque all over, or opaque inside a
// translucent border (whose border still shows what changed under it); a
// translucent sprite hides nothing, nor anything on a renderer where fill
// is not the cost (a GPU), which looks for no box at all. Each frame equals
// the frame drawn whole.
TEST_F(RendererFrameTest, WhatALaterQuadCoversIsLeftOutOfTheCommandsUnderIt) {
    ASSERT_TRUE(RendererTestAccess::occluders(*renderer).isEnabled())
        << "the software renderer is where fill is the cost";
    // Pieces a little dearer than a draw call may be.
    RendererTestAccess::setCostModel(*renderer, DrawCostModel({DrawCostModel::kMinCallPixels, 0}));
    constexpr int kSide = 16;
    const RGBA opaqueTexel{200, 50, 50, 255}, borderTexel{30, 30, 30, 128};
    std::vector<RGBA> bordered(kSide * kSide, opaqueTexel);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (x < 4 || y < 4) bordered[static_cast<std::size_t>(y * kSide + x)] = borderTexel;
        }
    }
    const std::vector<RGBA> solid(kSide * kSide, opaqueTexel);
    const auto textureOf = [&](const std::vector<RGBA>& texels) {
        const GLuint name = makeTexture(kSide, kSide, texels);
        noteTextureContentChanged(name);
        setTextureCoverage(name, measureTextureCoverage(texels[0].data(), kSide, kSide, kSide * 4, 4, 0));
        return name;
    };
    const GLuint white = textureOf(std::vector<RGBA>(kSide * kSide, RGBA{255, 255, 255, 255}));
    const struct {
        const char* what;
        GLuint texture;
        GLubyte alpha;
        double leftOut;  // at least, of the background and the changing quad
        bool fillBound = true;
    } cases[] = {
        {"opaque all over", textureOf(solid), 255, 32 * 32 + 30 * 30},
        {"opaque inside a translucent border", textureOf(bordered), 255, 29 * 29 + 28 * 28},
        {"translucent", textureOf(solid), 200, 0},
        {"opaque all over, drawn by a GPU", textureOf(solid), 255, 0, false},
    };
    Occluders& occluders = RendererTestAccess::occluders(*renderer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        occluders.setEnabled(c.fillBound);
        Node* root = Node::create();
        scene->addChild(root);
        root->addChild(QuadNode::create(white, makeQuad(Rect(0, 0, kWidth, kHeight), Color4B(40, 80, 120, 255))));
        // Inside one tile, whose rectangle the frame draws.
        QuadNode* changing = QuadNode::create(white, makeQuad(Rect(34, 34, 28, 28), Color4B::GREEN));
        root->addChild(changing);
        // Its opaque texels from the fifth on, four pixels a texel: from
        // pixel 35 (34.25 and the filter's half texel beyond) to the edge.
        root->addChild(QuadNode::create(c.texture, makeQuad(Rect(16, 16, 64, 64), Color4B(255, 255, 255, c.alpha))));
        settle();
        changing->colourFor = [](Camera*) { return Color4B::RED; };
        pass();
        ASSERT_FALSE(keeping->damageFull)
            << Renderer::wholeName(RendererTestAccess::lastFrameStats(*renderer).whole);
        const double leftOut = RendererTestAccess::lastFrameStats(*renderer).hiddenPixels;
        if (c.leftOut > 0) {
            EXPECT_GE(leftOut, c.leftOut);
        } else {
            EXPECT_EQ(leftOut, 0);
        }
        if (!c.fillBound) {
            EXPECT_EQ(occluders.workDone(), 0u);
        }
        expectTheFrameDrawnInFull(c.what);
        root->removeFromParent();
        pass();
    }
    occluders.setEnabled(true);
    // The names are used again.
    for (const auto& c : cases) noteTextureContentChanged(c.texture);
    noteTextureContentChanged(white);
}

}  // namespace
}  // namespace ge::test
