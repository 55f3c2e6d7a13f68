// What the renderer's commands put on the screen, read back, on both buffer
// paths: quads in global-z order, a transparent group, a texture atlas,
// batched triangles, a primitive and a run of mesh commands.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureContent.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "support/RenderTestSupport.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {


class RendererDrawTest : public RenderPathTest {
protected:
    void SetUp() override {
        RenderPathTest::SetUp();
        if (HasFatalFailure()) return;
        textured = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(textured, nullptr);
        gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        if (!_buffers.empty()) gl().DeleteBuffers(static_cast<GLsizei>(_buffers.size()), _buffers.data());
        RenderPathTest::TearDown();
    }

    GLuint makeBuffer(GLenum target, const void* data, std::size_t bytes) {
        GLuint name = 0;
        gl().GenBuffers(1, &name);
        gl().BindBuffer(target, name);
        gl().BufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        gl().BindBuffer(target, 0);
        _buffers.push_back(name);
        return name;
    }

    // The two triangles of a quad over r (vertices bl, br, tl, tr).
    static void quadTriangles(const Rect& r, const Color4B& colour, V3F_C4B_T2F* vertices) {
        const V3F_C4B_T2F_Quad q = makeQuad(r, colour);
        vertices[0] = q.bl;
        vertices[1] = q.br;
        vertices[2] = q.tl;
        vertices[3] = q.tr;
    }

    GLProgramState* textured = nullptr;

private:
    std::vector<GLuint> _buffers;
};

TEST_P(RendererDrawTest, QuadsLandInWorldSpaceInGlobalZOrder) {
    const GLuint red = makeSolidTexture(kRed);
    const GLuint green = makeSolidTexture(kGreen);
    V3F_C4B_T2F_Quad front = makeQuad(Rect(0, 0, 24, 24));
    V3F_C4B_T2F_Quad back = makeQuad(Rect(0, 0, 24, 24));
    Mat4 frontAt, backAt;
    frontAt.translate(8, 8, 0);
    backAt.translate(16, 16, 0);
    QuadCommand frontCommand, backCommand;
    // Added first, drawn last: global z decides.
    frontCommand.init(1, red, textured, BlendFunc::DISABLE, &front, 1, frontAt);
    backCommand.init(-1, green, textured, BlendFunc::DISABLE, &back, 1, backAt);
    renderer->addCommand(&frontCommand);
    renderer->addCommand(&backCommand);
    renderer->render();

    EXPECT_EQ(pixelAt(20, 20), kRed);    // the overlap
    EXPECT_EQ(pixelAt(10, 10), kRed);    // front only
    EXPECT_EQ(pixelAt(36, 36), kGreen);  // back only
    EXPECT_EQ(pixelAt(4, 4), kBlack);
    EXPECT_EQ(pixelAt(42, 42), kBlack);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture, its coverage noted as loading measures it (or forgotten); a
// test forgets it again before the name is reused.
GLuint withCoverage(GLuint name, const std::vector<RGBA>& texels, int w, int h, bool known) {
    noteTextureContentChanged(name);
    if (known) setTextureCoverage(name, measureTextureCoverage(texels[0].data(), w, h, w * 4, 4, 0));
    return name;
}

// A quad whose every texel and vertex is opaque, drawn with a blend that
// gives the source where its alpha is one, is drawn without blending, and
// looks the same; anything else keeps its blending.
TEST_P(RendererDrawTest, OpaqueQuadsAreDrawnWithoutBlending) {
    const std::vector<RGBA> solid(4, kRed);
    const std::vector<RGBA> holed{kRed, kRed, kRed, RGBA{0, 0, 0, 0}};
    struct Case {
        const char* name;
        const std::vector<RGBA>& texels;
        bool coverageKnown;
        GLubyte vertexAlpha;
        BlendFunc blend;
        bool drawnOpaque;
    };
    const Case cases[] = {
        {"premultiplied", solid, true, 255, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {"non-premultiplied", solid, true, 255, BlendFunc::ALPHA_NON_PREMULTIPLIED, true},
        {"a clear texel", holed, true, 255, BlendFunc::ALPHA_PREMULTIPLIED, false},
        {"coverage unknown", solid, false, 255, BlendFunc::ALPHA_PREMULTIPLIED, false},
        {"a vertex not opaque", solid, true, 254, BlendFunc::ALPHA_PREMULTIPLIED, false},
        {"additive", solid, true, 255, BlendFunc::ADDITIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl().Clear(GL_COLOR_BUFFER_BIT);
        const GLuint texture = withCoverage(makeTexture(2, 2, c.texels), c.texels, 2, 2, c.coverageKnown);
        V3F_C4B_T2F_Quad quad = makeQuad(Rect(8, 8, 16, 16), Color4B(255, 255, 255, c.vertexAlpha));
        QuadCommand command;
        command.init(0, texture, textured, c.blend, &quad, 1, Mat4::IDENTITY);
        renderer->addCommand(&command);
        renderer->render();
        // The state the last draw left.
        EXPECT_EQ(gl().IsEnabled(GL_BLEND) == GL_FALSE, c.drawnOpaque);
        if (c.drawnOpaque) {
            EXPECT_EQ(pixelAt(12, 12), kRed);
        }
        noteTextureContentChanged(texture);  // the name is used again
    }
}

// A quad of the same material drawn after an opaque one is blended again.
TEST_P(RendererDrawTest, BlendingReturnsAfterAnOpaqueQuad) {
    const std::vector<RGBA> solid(4, kRed);
    const GLuint texture = withCoverage(makeTexture(2, 2, solid), solid, 2, 2, true);
    V3F_C4B_T2F_Quad under = makeQuad(Rect(0, 0, 24, 24));
    V3F_C4B_T2F_Quad over = makeQuad(Rect(8, 8, 24, 24), Color4B(128, 128, 128, 128));
    QuadCommand underCommand, overCommand;
    underCommand.init(0, texture, textured, BlendFunc::ALPHA_PREMULTIPLIED, &under, 1, Mat4::IDENTITY);
    overCommand.init(1, texture, textured, BlendFunc::ALPHA_PREMULTIPLIED, &over, 1, Mat4::IDENTITY);
    ASSERT_EQ(underCommand.getMaterialID(), overCommand.getMaterialID());
    renderer->addCommand(&underCommand);
    renderer->addCommand(&overCommand);
    renderer->render();
    EXPECT_EQ(pixelAt(4, 4), kRed);
    // Half red over red is red; over black, half red.
    EXPECT_TRUE(near(pixelAt(12, 12), kRed, 2));
    const RGBA halfRed = pixelAt(28, 28);
    EXPECT_TRUE(near(halfRed, RGBA{128, 0, 0, halfRed[3]}, 2));
    noteTextureContentChanged(texture);
}

// A transparent group is drawn at the end, and its batched quads are drawn
// there too, not left behind when the frame is cleaned up.
TEST_P(RendererDrawTest, TransparentGroupDrawsItsQuads) {
    const GLuint red = makeSolidTexture(kRed);
    V3F_C4B_T2F_Quad quad = makeQuad(Rect(8, 8, 8, 8));
    QuadCommand command;
    command.init(0, red, textured, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    GroupCommand group;
    group.init(0);
    group.setTransparent(true);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&command);
    renderer->popGroup();
    renderer->render();
    EXPECT_EQ(pixelAt(12, 12), kRed);
}

// The atlas's quads are in node space: the batch command's program applies
// the model-view.
TEST_P(RendererDrawTest, BatchCommandDrawsTheWholeAtlas) {
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(kRed.data(), 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 4));
    const V3F_C4B_T2F_Quad quads[2] = {makeQuad(Rect(0, 0, 8, 8)), makeQuad(Rect(16, 0, 8, 8))};
    atlas->updateQuad(&quads[0], 0);
    atlas->updateQuad(&quads[1], 1);
    Mat4 at;
    at.translate(0, 32, 0);
    BatchCommand command;
    command.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"),
                 BlendFunc::DISABLE, atlas, at);
    EXPECT_EQ(command.getTextureID(), texture->getName());
    renderer->addCommand(&command);
    renderer->clearDrawStats();
    renderer->render();

    EXPECT_EQ(pixelAt(4, 36), kRed);
    EXPECT_EQ(pixelAt(20, 36), kRed);
    EXPECT_EQ(pixelAt(12, 36), kBlack);
    EXPECT_EQ(pixelAt(4, 4), kBlack);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    atlas->release();
    texture->release();
}

// A batch of large, mostly clear sprites is drawn in the pieces where its
// texture is not clear: the same pixels as drawn whole (its coverage
// forgotten), with a filter that reaches across blocks and a blend that
// adds; turned, it is drawn whole.
TEST_P(RendererDrawTest, BatchCutWhereClearLooksAsDrawnWhole) {
    constexpr int kSide = 64;
    std::vector<RGBA> texels(kSide * kSide, RGBA{0, 0, 0, 0});
    for (int y = 0; y < kSide; ++y) {
        for (int x = y / 2; x < y / 2 + 5; ++x) texels[static_cast<std::size_t>(y * kSide + x)] = {90, 160, 220, 255};
    }
    texels[16 * kSide + 47] = {255, 255, 255, 255};  // a block's corner texel
    texels[31 * kSide + 48] = {200, 40, 40, 200};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels.data(), texels.size() * 4, Texture2D::PixelFormat::RGBA8888, kSide,
                                      kSide, Size(kSide, kSide)));
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 2));
    const V3F_C4B_T2F_Quad quads[2] = {makeQuad(Rect(0, 0, kSide, kSide), Color4B(200, 200, 200, 255)),
                                       makeQuad(Rect(-20, 10, kSide, kSide), Color4B(120, 120, 120, 120))};
    atlas->updateQuad(&quads[0], 0);
    atlas->updateQuad(&quads[1], 1);
    GLProgram* plain = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");

    const auto draw = [&](const Mat4& at, bool coverageKnown) {
        if (!coverageKnown) noteTextureContentChanged(texture->getName());
        gl().ClearColor(0.2f, 0.3f, 0.1f, 1.0f);
        gl().Clear(GL_COLOR_BUFFER_BIT);
        BatchCommand command;
        command.init(0, plain, BlendFunc{GL_ONE, GL_ONE}, atlas, at);
        renderer->addCommand(&command);
        renderer->clearDrawStats();
        renderer->render();
        std::vector<RGBA> pixels(kWidth * kHeight);
        gl().ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    Mat4 scaled;  // column-major: a scale and a move
    scaled.m[0] = 1.37f;
    scaled.m[5] = 1.22f;
    scaled.m[12] = 3.25f;
    scaled.m[13] = -5.5f;
    const std::vector<RGBA> cut = draw(scaled, true);
    EXPECT_GT(renderer->getDrawnVertices(), 12) << "drawn in pieces";
    Mat4 turned = scaled;
    turned.m[1] = 0.3f;
    turned.m[4] = -0.3f;
    draw(turned, true);
    EXPECT_EQ(renderer->getDrawnVertices(), 12) << "turned: drawn whole";
    const std::vector<RGBA> whole = draw(scaled, false);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    int differing = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) differing += cut[i] == whole[i] ? 0 : 1;
    EXPECT_EQ(differing, 0);
    gl().ClearColor(0, 0, 0, 1);
    atlas->release();
    texture->release();
}

// A batch's quads are cut only where filling pixels is the cost (the test
// context's software renderer; off, as on a GPU, the batch is drawn as it
// is), and each quad's cut is made once for its texture coordinates, then
// kept from frame to frame while it moves; new texture coordinates, or new
// texture content, make a new cut.
TEST_P(RendererDrawTest, ABatchIsCutOnlyWhereFillIsTheCostAndOnceForItsTextureCoordinates) {
    constexpr int kSide = 128;
    std::vector<RGBA> texels(kSide * kSide, RGBA{0, 0, 0, 0});
    for (int y = 0; y < kSide; ++y) texels[static_cast<std::size_t>(y * kSide + y / 2)] = {90, 160, 220, 255};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels.data(), texels.size() * 4, Texture2D::PixelFormat::RGBA8888, kSide,
                                      kSide, Size(kSide, kSide)));
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 2));
    V3F_C4B_T2F_Quad quads[2] = {makeQuad(Rect(0, 0, kSide, kSide)), makeQuad(Rect(-20, 10, kSide, kSide))};
    quads[1].tl.texCoords.u = quads[1].bl.texCoords.u = 0.25f;
    atlas->updateQuad(&quads[0], 0);
    atlas->updateQuad(&quads[1], 1);
    GLProgram* plain = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    BatchInPieces& pieces = RendererTestAccess::batchInPieces(*renderer);
    ASSERT_TRUE(pieces.isEnabled()) << "the software renderer is where fill is the cost";
    const auto draw = [&](float x) {
        Mat4 at;
        at.translate(x, 0, 0);
        BatchCommand command;
        command.init(0, plain, BlendFunc{GL_ONE, GL_ONE}, atlas, at);
        renderer->addCommand(&command);
        renderer->clearDrawStats();
        renderer->render();
        return renderer->getDrawnVertices();
    };
    const std::size_t before = pieces.cutsMade();
    EXPECT_GT(draw(0), 12) << "drawn in pieces";
    EXPECT_EQ(pieces.cutsMade(), before + 2);
    for (float x : {1.5f, 3.0f, 7.25f}) EXPECT_GT(draw(x), 12) << "moved to " << x;
    EXPECT_EQ(pieces.cutsMade(), before + 2) << "moving makes no new cut";
    quads[1].tr.texCoords.u = quads[1].br.texCoords.u = 0.9f;
    atlas->updateQuad(&quads[1], 1);
    draw(0);
    EXPECT_EQ(pieces.cutsMade(), before + 3) << "new texture coordinates";
    noteTextureContentChanged(texture->getName());
    setTextureCoverage(texture->getName(), measureTextureCoverage(texels[0].data(), kSide, kSide, kSide * 4, 4, 0));
    EXPECT_GT(draw(0), 12);
    EXPECT_EQ(pieces.cutsMade(), before + 5) << "new content";

    pieces.setEnabled(false);
    EXPECT_EQ(draw(0), 12) << "drawn as it is";
    pieces.setEnabled(true);
    atlas->release();
    texture->release();
}

// A large sprite whose texture is mostly clear is drawn, on a renderer where
// fill is the cost, in the pieces where its texture is not clear, and looks
// the same as drawn whole; turned, it is drawn whole.
TEST_P(RendererDrawTest, ASpriteIsCutWhereItsTextureIsClearAndLooksTheSame) {
    constexpr int kSide = 64;
    std::vector<RGBA> texels(kSide * kSide, RGBA{0, 0, 0, 0});
    for (int y = 0; y < kSide; ++y) {
        for (int x = y / 2; x < y / 2 + 5; ++x) texels[static_cast<std::size_t>(y * kSide + x)] = {90, 160, 220, 255};
    }
    const GLuint texture = withCoverage(makeTexture(kSide, kSide, texels), texels, kSide, kSide, true);
    // Filtered as sprites are.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    BatchInPieces& pieces = RendererTestAccess::batchInPieces(*renderer);
    ASSERT_TRUE(pieces.isEnabled()) << "the software renderer is where fill is the cost";
    V3F_C4B_T2F_Quad quad = makeQuad(Rect(0, 0, kSide, kSide), Color4B(255, 255, 255, 200));
    const auto draw = [&](const Mat4& at, bool cut) {
        pieces.setEnabled(cut);
        gl().ClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        gl().Clear(GL_COLOR_BUFFER_BIT);
        QuadCommand command;
        command.init(0, texture, textured, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, at);
        renderer->addCommand(&command);
        renderer->clearDrawStats();
        renderer->render();
        pieces.setEnabled(true);
        return std::make_pair(renderer->getDrawnVertices(), readAll());
    };
    Mat4 moved, turned;
    moved.translate(1.5f, -0.25f, 0);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    turned.m[0] = c, turned.m[1] = s, turned.m[4] = -s, turned.m[5] = c;
    turned.m[12] = 20;
    const struct {
        const char* what;
        Mat4 at;
        bool cut;
    } cases[] = {{"in place", Mat4::IDENTITY, true},
                 {"moved by a fraction of a pixel", moved, true},
                 {"turned", turned, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto [cutVertices, cutPixels] = draw(k.at, true);
        const auto [wholeVertices, wholePixels] = draw(k.at, false);
        EXPECT_EQ(wholeVertices, 6);
        if (k.cut) {
            EXPECT_GT(cutVertices, 6) << "drawn in pieces";
        } else {
            EXPECT_EQ(cutVertices, 6) << "drawn whole";
        }
        EXPECT_TRUE(cutPixels == wholePixels) << "the same pixels";
    }
    gl().ClearColor(0, 0, 0, 1);
    noteTextureContentChanged(texture);  // the name is used again
}

// Each command's indices are shifted past the vertices already waiting.
TEST_P(RendererDrawTest, TrianglesOfEqualMaterialBatchIntoOneCall) {
    const GLuint white = makeSolidTexture({255, 255, 255, 255});
    const GLushort indices[6] = {0, 1, 2, 2, 1, 3};
    V3F_C4B_T2F left[4], right[4];
    quadTriangles(Rect(0, 0, 8, 8), Color4B(255, 0, 0, 255), left);
    quadTriangles(Rect(0, 0, 8, 8), Color4B(0, 255, 0, 255), right);
    Mat4 rightAt;
    rightAt.translate(32, 0, 0);
    TrianglesCommand a, b;
    a.init(0, white, textured, BlendFunc::DISABLE, {left, const_cast<GLushort*>(indices), 4, 6}, Mat4::IDENTITY);
    b.init(0, white, textured, BlendFunc::DISABLE, {right, const_cast<GLushort*>(indices), 4, 6}, rightAt);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->clearDrawStats();
    GLCallCounter calls({GLEntry::DrawElements});
    renderer->render();

    EXPECT_EQ(calls.count(GLEntry::DrawElements), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(pixelAt(36, 4), kGreen);
    EXPECT_EQ(pixelAt(20, 4), kBlack);
}

TEST_P(RendererDrawTest, PrimitiveCommandDrawsItsBuffersAndCounts) {
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
    };
    const Vertex vertices[4] = {{0, 0, 0, 255, 0, 255}, {16, 0, 0, 255, 0, 255},
                                {0, 16, 0, 255, 0, 255}, {16, 16, 0, 255, 0, 255}};
    const GLushort indices[6] = {0, 1, 2, 2, 1, 3};
    VertexBuffer vertexBuffer{makeBuffer(GL_ARRAY_BUFFER, vertices, sizeof(vertices)), sizeof(Vertex)};
    IndexBuffer indexBuffer{makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(indices)),
                            IndexBuffer::IndexType::INDEX_TYPE_SHORT_16};
    VertexData data;
    data.setStream(0, &vertexBuffer, {false, 0, 0, GL_FLOAT, 2});
    data.setStream(1, &vertexBuffer, {true, 8, 1, GL_UNSIGNED_BYTE, 4});
    Primitive primitive(&data, &indexBuffer, GL_TRIANGLES);
    primitive.setCount(6);
    PrimitiveCommand command;
    command.init(0, 0, GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"),
                 BlendFunc::DISABLE, &primitive, Mat4::IDENTITY);
    renderer->addCommand(&command);
    renderer->clearDrawStats();
    renderer->render();

    EXPECT_EQ(pixelAt(8, 8), kGreen);
    EXPECT_EQ(pixelAt(24, 8), kBlack);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 6);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Mesh commands of one material run between one pre- and one post-draw: the
// cull face is switched on once and off once for the run.
TEST_P(RendererDrawTest, MeshCommandsOfOneMaterialDrawAsOneRun) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                                  reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, vertices)));
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                                  reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, colors)));
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                                  reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, texCoords)));
    const GLuint white = makeSolidTexture({255, 255, 255, 255});
    V3F_C4B_T2F vertices[4];
    quadTriangles(Rect(0, 0, 8, 8), Color4B(255, 0, 0, 255), vertices);
    const GLushort indices[6] = {0, 1, 2, 2, 1, 3};
    const GLuint vbo = makeBuffer(GL_ARRAY_BUFFER, vertices, sizeof(vertices));
    const GLuint ibo = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(indices));

    MeshCommand first, second;
    for (MeshCommand* mesh : {&first, &second}) {
        mesh->init(0, white, state, BlendFunc::DISABLE, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                   Mat4::IDENTITY);
        mesh->setCullFaceEnabled(true);
        mesh->setCullFace(GL_BACK);  // the quad faces the viewer
    }
    ASSERT_EQ(first.getMaterialID(), second.getMaterialID());
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->clearDrawStats();
    GLCallCounter calls({GLEntry::DrawElements, GLEntry::Enable, GLEntry::Disable});
    renderer->render();

    EXPECT_EQ(calls.count(GLEntry::DrawElements), 2);
    EXPECT_EQ(calls.count(GLEntry::Enable, GL_CULL_FACE), 1);
    EXPECT_EQ(calls.count(GLEntry::Disable, GL_CULL_FACE), 1);
    EXPECT_FALSE(gl().IsEnabled(GL_CULL_FACE));
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, RendererDrawTest, ::testing::Bool(), bufferPathName);

}  // namespace
}  // namespace ge::test
