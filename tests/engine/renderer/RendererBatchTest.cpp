// The renderer's batching rules, seen through its draw counters and the GL
// calls it makes, on both buffer paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {


// Queues a few commands on the renderer, draws one frame and checks what it cost in draw calls,
// texture binds and program changes, and in some tests which pixels it left. The add helpers build
// a command, keep it in the fixture's vectors and hand the renderer a plain pointer to it.
// renderCounted then puts GL in a fixed starting state, draws the queue and returns the counters
// as a Counts, so a test queues first and renders after. The bool parameter runs every test once
// per buffer path.
class RendererBatchTest : public RenderPathTest {
protected:
    // Neighbouring quads with this state merge into one draw call when their texture and blend
    // agree as well.
    GLProgramState* plainState() {
        return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    }
    // Its program has a user uniform ("u_color"), so its quads never merge.
    GLProgramState* uniformState() {
        return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    }

    // A quad command over r, queued; commands and quads live until TearDown.
    QuadCommand* addQuad(const Rect& r, GLuint texture, GLProgramState* state,
                         const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED, float z = 0) {
        // Quad and command each sit behind their own unique_ptr because their addresses are handed
        // on: a later push_back may move the vector's elements, but not the objects they point to.
        _quads.push_back(std::make_unique<V3F_C4B_T2F_Quad>(makeQuad(r)));
        _quadCommands.push_back(std::make_unique<QuadCommand>());
        QuadCommand* command = _quadCommands.back().get();
        command->init(z, texture, state, blend, _quads.back().get(), 1, Mat4::IDENTITY);
        renderer->addCommand(command);
        return command;
    }

    // Queues a command whose func runs during render, not here, so anything it captures by
    // reference must outlive the frame.
    CustomCommand* addCustom(float z, std::function<void()> func, bool transparent = false) {
        _customCommands.push_back(std::make_unique<CustomCommand>());
        CustomCommand* command = _customCommands.back().get();
        command->init(z);
        command->func = std::move(func);
        command->setTransparent(transparent);
        renderer->addCommand(command);
        return command;
    }

    // batches and vertices come from the renderer's own counters, the ints from GL calls counted
    // while it renders, so one can be checked against the other. blendEnables counts only Enable
    // calls for GL_BLEND.
    struct Counts {
        int64_t batches, vertices;
        int drawCalls, textureBinds, programChanges, blendEnables;
    };

    // Renders what is queued from a known GL state: no program, no texture,
    // blending off.
    Counts renderCounted() {
        // Makes the first quad of each frame pay for its own program, texture and blend. Otherwise
        // state left by the frame before could save a call and lower the counts.
        GL::useProgram(0);
        GL::bindTexture2D(0);
        GL::blendFunc(GL_ONE, GL_ZERO);
        renderer->clearDrawStats();
        // Created after the reset above, so that the reset's own binds are not counted.
        GLCallCounter calls({GLEntry::DrawElements, GLEntry::BindTexture, GLEntry::UseProgram,
                             GLEntry::Enable});
        renderer->render();
        // GL keeps an error until it is read, so this also catches one raised while the test was
        // setting up.
        EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return {renderer->getDrawnBatches(),
                renderer->getDrawnVertices(),
                calls.count(GLEntry::DrawElements),
                calls.count(GLEntry::BindTexture),
                calls.count(GLEntry::UseProgram),
                calls.count(GLEntry::Enable, GL_BLEND)};
    }

    std::vector<std::unique_ptr<V3F_C4B_T2F_Quad>> _quads;
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
    std::vector<std::unique_ptr<CustomCommand>> _customCommands;
};

TEST_P(RendererBatchTest, EmptyFrameDrawsNothing) {
    const Counts counts = renderCounted();
    EXPECT_EQ(counts.batches, 0);
    EXPECT_EQ(counts.vertices, 0);
    EXPECT_EQ(counts.drawCalls, 0);
}

// One row per frame: the quads in queue order and what drawing them costs.
TEST_P(RendererBatchTest, QuadsOfEqualMaterialShareDrawCalls) {
    // The enumerators index the textures, states and blends arrays below, so both must keep the
    // same order.
    enum Texture { A, B };
    enum State { PLAIN, UNIFORM };
    enum Blend { PREMULTIPLIED, OFF };
    struct Quad {
        Texture texture;
        State state;
        Blend blend;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        int drawCalls, textureBinds, programChanges, blendEnables;
    };
    // The numbers are draw calls, texture binds, program changes and blend enables. In "texture
    // runs", A A B B A makes three runs: three draws and three binds, with program and blending
    // set once. In "blend change", blending goes on, off and on again: two enables, while the
    // texture stays bound.
    const Case cases[] = {
        {"equal materials", {{A, PLAIN, PREMULTIPLIED}, {A, PLAIN, PREMULTIPLIED}, {A, PLAIN, PREMULTIPLIED}}, 1, 1, 1, 1},
        {"texture runs", {{A, PLAIN, PREMULTIPLIED}, {A, PLAIN, PREMULTIPLIED}, {B, PLAIN, PREMULTIPLIED}, {B, PLAIN, PREMULTIPLIED}, {A, PLAIN, PREMULTIPLIED}}, 3, 3, 1, 1},
        {"blend change", {{A, PLAIN, PREMULTIPLIED}, {A, PLAIN, OFF}, {A, PLAIN, PREMULTIPLIED}}, 3, 1, 1, 2},
        {"program change", {{A, PLAIN, PREMULTIPLIED}, {A, UNIFORM, PREMULTIPLIED}, {A, PLAIN, PREMULTIPLIED}}, 3, 1, 3, 1},
        {"user uniform", {{A, UNIFORM, PREMULTIPLIED}, {A, UNIFORM, PREMULTIPLIED}}, 2, 1, 1, 1},
    };
    const GLuint textures[2] = {makeSolidTexture(kRed), makeSolidTexture(kBlue)};
    GLProgramState* states[2] = {plainState(), uniformState()};
    const BlendFunc blends[2] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::DISABLE};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0;
        for (const Quad& q : c.quads) {
            addQuad(Rect(x, 0, 4, 4), textures[q.texture], states[q.state], blends[q.blend]);
            x += 4;
        }
        // The vectors still hold the quads of earlier cases, but rendering emptied the queue, so
        // the counts cover this case alone.
        const Counts counts = renderCounted();
        EXPECT_EQ(counts.drawCalls, c.drawCalls);
        EXPECT_EQ(counts.batches, c.drawCalls);
        // A quad is two triangles, six indices: the five quads of "texture runs" give 30, however
        // they are split into calls.
        EXPECT_EQ(counts.vertices, 6 * static_cast<int64_t>(c.quads.size()));
        EXPECT_EQ(counts.textureBinds, c.textureBinds);
        EXPECT_EQ(counts.programChanges, c.programChanges);
        EXPECT_EQ(counts.blendEnables, c.blendEnables);
    }
}

// Commands that carry their uniform values (as the letters of labels do)
// draw with them, in one call while the values agree, and are placed by
// their model-view once: on the CPU, the program getting the identity.
TEST_P(RendererBatchTest, CarriedUniformsAreSentAndEqualOnesShareACall) {
    const GLuint white = makeSolidTexture(RGBA{255, 255, 255, 255});
    GLProgramState* state = uniformState();
    // A uniform location is valid only for the program it was asked of, so it must come from the
    // program these commands draw with.
    const GLint location = state->getGLProgram()->getUniformLocation("u_color");
    Mat4 moved;
    moved.translate(20, 0, 0);
    auto addCarrying = [&](const Rect& r, const QuadCommand::Uniform4f& colour) {
        _quads.push_back(std::make_unique<V3F_C4B_T2F_Quad>(makeQuad(r)));
        _quadCommands.push_back(std::make_unique<QuadCommand>());
        _quadCommands.back()->init(0, white, state, BlendFunc::DISABLE, _quads.back().get(), 1, moved, &colour, 1);
        renderer->addCommand(_quadCommands.back().get());
    };
    const QuadCommand::Uniform4f red{location, {1, 0, 0, 1}};
    const QuadCommand::Uniform4f blue{location, {0, 0, 1, 1}};

    gl().Clear(GL_COLOR_BUFFER_BIT);
    addCarrying(Rect(0, 0, 8, 8), red);
    addCarrying(Rect(8, 0, 8, 8), red);
    addCarrying(Rect(16, 0, 8, 8), blue);
    const Counts counts = renderCounted();
    // Red, red, blue gives two runs under one program. The move by 20 puts the quads at x 20 to
    // 28, 28 to 36 and 36 to 44. Applied twice, it would put the second quad at 48 to 56 and
    // colour the pixel at 48, which must stay black.
    EXPECT_EQ(counts.drawCalls, 2);
    EXPECT_EQ(counts.programChanges, 1);
    EXPECT_EQ(pixelAt(2, 4), (RGBA{0, 0, 0, 255}));  // moved away
    EXPECT_EQ(pixelAt(24, 4), kRed);
    EXPECT_EQ(pixelAt(32, 4), kRed);
    EXPECT_EQ(pixelAt(40, 4), kBlue);
    EXPECT_EQ(pixelAt(48, 4), (RGBA{0, 0, 0, 255}));
}

// The second run applies its material again: the custom command bound
// another texture behind the batch.
TEST_P(RendererBatchTest, CustomCommandSplitsARunAndTheMaterialIsAppliedAgain) {
    const GLuint red = makeSolidTexture(kRed);
    const GLuint blue = makeSolidTexture(kBlue);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    addQuad(Rect(0, 0, 8, 8), red, plainState());
    // The first quad has to be drawn before this callback runs, and red bound again after it, or a
    // quad would come out blue.
    addCustom(0, [blue] { GL::bindTexture2D(blue); });
    addQuad(Rect(8, 0, 8, 8), red, plainState());

    const Counts counts = renderCounted();
    EXPECT_EQ(counts.drawCalls, 2);
    EXPECT_EQ(counts.textureBinds, 3);  // red, blue, red
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(pixelAt(12, 4), kRed);
}

// Commands run by rising z, and equal z keeps the queued order. The group takes one place at z 0,
// between "0 first" and "0 second", and its commands are sorted only among themselves: "group 2"
// runs before "0 second" despite its higher z.
TEST_P(RendererBatchTest, CommandsRunByGlobalOrderAndGroupsInPlace) {
    std::vector<std::string> trace;
    // The inner lambda copies name, because the outer call has returned by the time it runs; trace
    // is shared by reference.
    auto note = [&trace](const char* name) { return [&trace, name] { trace.push_back(name); }; };
    addCustom(-1, note("-1"));
    addCustom(0, note("0 first"));
    GroupCommand group;
    group.init(0);
    renderer->addCommand(&group);
    // Commands added from here to popGroup go into the group's queue, the later ones into the
    // outer queue again.
    renderer->pushGroup(group.getRenderQueueID());
    addCustom(2, note("group 2"));
    addCustom(-1, note("group -1"));
    renderer->popGroup();
    addCustom(5, note("5"));
    addCustom(0, note("0 second"));
    addCustom(-3, note("-3"));

    renderCounted();
    EXPECT_EQ(trace, (std::vector<std::string>{"-3", "-1", "0 first", "group -1", "group 2",
                                               "0 second", "5"}));
    // Everything was consumed: the next frame runs nothing.
    trace.clear();
    renderCounted();
    EXPECT_TRUE(trace.empty());
}

// A transparent command does not stay in its group's place: the one at z 3 was queued in a group
// at z 0, yet runs after "opaque 10". It comes before the one at z 1, as the higher z goes first.
TEST_P(RendererBatchTest, TransparentCommandsRunLastInDescendingOrderWithDepthTest) {
    std::vector<std::string> trace;
    auto note = [&trace](const char* name) {
        return [&trace, name] {
            // The depth test is read while the command runs, since it is off again once the frame
            // ends.
            trace.push_back(std::string(name) + (gl().IsEnabled(GL_DEPTH_TEST) ? " depth" : ""));
        };
    };
    addCustom(1, note("transparent 1"), true);
    addCustom(10, note("opaque 10"));
    GroupCommand group;
    group.init(0);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    addCustom(3, note("transparent 3 in group"), true);
    addCustom(0, note("opaque in group"));
    renderer->popGroup();

    renderCounted();
    EXPECT_EQ(trace, (std::vector<std::string>{"opaque in group", "opaque 10",
                                               "transparent 3 in group depth",
                                               "transparent 1 depth"}));
    EXPECT_FALSE(gl().IsEnabled(GL_DEPTH_TEST));
}

// A command larger than the quad buffer is drawn in buffer-sized runs: its
// first and last quads both reach the screen, once each, with the material
// applied once.
TEST_P(RendererBatchTest, QuadCommandLargerThanTheBufferIsDrawnInRuns) {
    const GLuint red = makeSolidTexture(kRed);
    // Two full buffers and ten quads over, hence three draw calls.
    const std::ptrdiff_t count = 2 * Renderer::MAX_QUADS + 10;
    // The filler quads lie off the screen, so only the first and last quads can colour a pixel.
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(count), makeQuad(Rect(-8, -8, 1, 1)));
    quads.front() = makeQuad(Rect(0, 0, 4, 4));
    quads.back() = makeQuad(Rect(60, 60, 4, 4));
    QuadCommand command;
    command.init(0, red, plainState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), count,
                 Mat4::IDENTITY);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    renderer->addCommand(&command);

    const Counts counts = renderCounted();
    EXPECT_EQ(counts.drawCalls, 3);
    // The exact total shows that no quad is dropped or drawn twice where one run ends and the next
    // begins.
    EXPECT_EQ(counts.vertices, 6 * count);
    EXPECT_EQ(counts.textureBinds, 1);
    EXPECT_EQ(counts.programChanges, 1);
    EXPECT_EQ(pixelAt(2, 2), kRed);
    EXPECT_EQ(pixelAt(62, 62), kRed);
    EXPECT_EQ(pixelAt(30, 30), (RGBA{0, 0, 0, 255}));
}

// The TEST_P bodies run only through this instantiation, with false and then true as the
// parameter.
INSTANTIATE_TEST_SUITE_P(BufferPaths, RendererBatchTest, ::testing::Bool(), bufferPathName);

}  // namespace
}  // namespace ge::test
