// Textured quads on the small headless surface, the engine's renderer against
// the floor: the floor uploads N world-space quads and draws them with a
// minimal hand-written GLES2 program in one call; the engine queues the same
// quads as N quad commands (one per quad, as sprites do) and renders them.
// The two alternate frame by frame; each frame ends with glFinish. Besides
// the frame times and their ratio, "cpu_ns_per_quad" is the engine's time
// (queueing and render, before glFinish, so with the driver's vertex work)
// per quad and "queue_ns_per_quad" the part spent filling and adding the
// commands.
#include <benchmark/benchmark.h>

#include <vector>

#include "director/Director.h"
#include "math/Mat4.h"
#include "gl/GLFunctions.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexFormat.h"
#include "support/BenchSurface.h"
#include "support/FloorProgram.h"
#include "support/FrameComparison.h"

namespace {

using namespace ge;

constexpr float kQuadSize = 4.0f;

// N quads in a grid that wraps over the surface.
std::vector<V3F_C4B_T2F_Quad> makeQuads(int count) {
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(count));
    const int perRow = bench::kSmallSurface / static_cast<int>(kQuadSize);
    for (int i = 0; i < count; ++i) {
        const float x = (i % perRow) * kQuadSize;
        const float y = ((i / perRow) % perRow) * kQuadSize;
        const Color4B c(255, 255, 255, 255);
        V3F_C4B_T2F_Quad& q = quads[static_cast<std::size_t>(i)];
        q.tl = {Vec3(x, y + kQuadSize, 0), c, {0, 1}};
        q.bl = {Vec3(x, y, 0), c, {0, 0}};
        q.tr = {Vec3(x + kQuadSize, y + kQuadSize, 0), c, {1, 1}};
        q.br = {Vec3(x + kQuadSize, y, 0), c, {1, 0}};
    }
    return quads;
}

void BM_QuadsRenderer(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<V3F_C4B_T2F_Quad> quads = makeQuads(count);
    std::vector<QuadCommand> commands(static_cast<std::size_t>(count));
    Renderer* renderer = Director::getInstance()->getRenderer();
    GLProgramState* programState =
        GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    const GLuint texture = s.texture->getName();
    bench::FloorProgram floor(s.width, s.height, texture, count);

    bench::FrameComparison comparison;
    std::chrono::nanoseconds queueing{0};
    int64_t drawCalls = 0;
    for (auto _ : state) {
        floor.use();
        comparison.floor += bench::timed([&] {
            comparison.floorCpu += bench::cpuTimed([&] { floor.drawFrame(quads.data(), count); });
            gl().Finish();
        });
        floor.release();

        const auto frame = bench::timed([&] {
            gl().Clear(GL_COLOR_BUFFER_BIT);
            comparison.engineCpu += bench::cpuTimed([&] {
                renderer->clearDrawStats();
                queueing += bench::cpuTimed([&] {
                    for (int i = 0; i < count; ++i) {
                        QuadCommand& command = commands[static_cast<std::size_t>(i)];
                        command.init(0, texture, programState, BlendFunc::ALPHA_PREMULTIPLIED,
                                     &quads[static_cast<std::size_t>(i)], 1, Mat4::IDENTITY);
                        renderer->addCommand(&command);
                    }
                });
                renderer->render();
            });
            gl().Finish();
        });
        comparison.engine += frame;
        ++comparison.frames;
        drawCalls = renderer->getDrawnBatches();
        state.SetIterationTime(std::chrono::duration<double>(frame).count());
    }
    comparison.report(state, "quad", count);
    bench::reportPerItem(state, "queue_ns_per_quad", queueing, count);
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
}

BENCHMARK(BM_QuadsRenderer)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
