// Textured quads on the headless surface, the floor and the engine side by
// side: the floor uploads N world-space quads and draws them with a minimal
// hand-written GLES2 program in one call; the engine queues the same quads as
// N quad commands (one per quad, as sprites do) and renders them. Each frame
// ends with glFinish, so the time per iteration is the time per frame. The
// "cpu_ns_per_quad" counter is the engine's CPU time (queueing and render,
// before glFinish) divided by the quads; "queue_ns_per_quad" is the part
// spent filling and adding the commands. On the software rasteriser the
// render part also holds the driver's own vertex work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/Director.h"
#include "math/Mat4.h"
#include "platform/GLFunctions.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexFormat.h"
#include "support/BenchSurface.h"

namespace {

using namespace ge;

constexpr int kSurface = bench::kBenchSurfaceSize;
constexpr float kQuadSize = 4.0f;

// N quads in a grid that wraps over the surface.
std::vector<V3F_C4B_T2F_Quad> makeQuads(int count) {
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(count));
    const int perRow = kSurface / static_cast<int>(kQuadSize);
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

const char* kFloorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
})";

const char* kFloorFragment = R"(
precision lowp float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
})";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = gl().CreateShader(type);
    gl().ShaderSource(shader, 1, &source, nullptr);
    gl().CompileShader(shader);
    return shader;
}

void BM_QuadsFloor(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::vector<V3F_C4B_T2F_Quad> quads = makeQuads(count);
    std::vector<GLushort> indices(static_cast<std::size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<GLushort>(i * 4);
        GLushort* idx = &indices[static_cast<std::size_t>(i) * 6];
        idx[0] = v; idx[1] = v + 1; idx[2] = v + 2; idx[3] = v + 3; idx[4] = v + 2; idx[5] = v + 1;
    }

    GLuint program = gl().CreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kFloorVertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFloorFragment);
    gl().AttachShader(program, vs);
    gl().AttachShader(program, fs);
    gl().BindAttribLocation(program, 0, "a_position");
    gl().BindAttribLocation(program, 1, "a_color");
    gl().BindAttribLocation(program, 2, "a_texCoord");
    gl().LinkProgram(program);
    GLuint buffers[2];
    gl().GenBuffers(2, buffers);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                    GL_STATIC_DRAW);
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, kSurface, 0, kSurface, -1024, 1024, &projection);

    // The engine's state cache must not think its own program is current.
    GL::invalidateStateCache();
    GL::bindVAO(0);
    gl().UseProgram(program);
    gl().UniformMatrix4fv(gl().GetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection.m);
    gl().Uniform1i(gl().GetUniformLocation(program, "u_texture"), 0);
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, s.texture->getName());
    gl().Enable(GL_BLEND);
    gl().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    for (auto _ : state) {
        gl().Clear(GL_COLOR_BUFFER_BIT);
        gl().BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(V3F_C4B_T2F_Quad)),
                        quads.data(), GL_DYNAMIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) gl().EnableVertexAttribArray(a);
        gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        gl().VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        gl().VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl().DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        gl().Finish();
    }
    state.counters["quads"] = count;
    state.SetItemsProcessed(state.iterations() * count);

    for (GLuint a = 0; a < 3; ++a) gl().DisableVertexAttribArray(a);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl().DeleteBuffers(2, buffers);
    gl().DeleteShader(vs);
    gl().DeleteShader(fs);
    gl().DeleteProgram(program);
    GL::invalidateStateCache();
    Director::getInstance()->setProjection(Director::Projection::_2D);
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

    std::chrono::nanoseconds cpu{0};
    std::chrono::nanoseconds queueing{0};
    int64_t drawCalls = 0;
    for (auto _ : state) {
        gl().Clear(GL_COLOR_BUFFER_BIT);
        const auto start = std::chrono::steady_clock::now();
        renderer->clearDrawStats();
        for (int i = 0; i < count; ++i) {
            QuadCommand& command = commands[static_cast<std::size_t>(i)];
            command.init(0, s.texture->getName(), programState, BlendFunc::ALPHA_PREMULTIPLIED,
                         &quads[static_cast<std::size_t>(i)], 1, Mat4::IDENTITY);
            renderer->addCommand(&command);
        }
        queueing += std::chrono::steady_clock::now() - start;
        renderer->render();
        cpu += std::chrono::steady_clock::now() - start;
        drawCalls = renderer->getDrawnBatches();
        gl().Finish();
    }
    state.counters["quads"] = count;
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    const double quadsDrawn = static_cast<double>(state.iterations()) * count;
    if (quadsDrawn > 0) {
        state.counters["cpu_ns_per_quad"] = static_cast<double>(cpu.count()) / quadsDrawn;
        state.counters["queue_ns_per_quad"] = static_cast<double>(queueing.count()) / quadsDrawn;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_QuadsFloor)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsRenderer)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
