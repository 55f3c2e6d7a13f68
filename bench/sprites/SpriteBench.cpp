// N moving sprites of one texture through the whole engine frame (director
// main loop: scheduler, visit, culling, quad commands, renderer) against a
// hand-written single-call GLES2 program that moves and draws the same quads
// on the same headless surface. Each frame ends with glFinish, so the time
// per iteration is the time per frame; "cpu_ns_per_sprite" is the engine's
// CPU time per frame (moving the sprites and the main loop, before glFinish)
// divided by the sprites.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "platform/GLFunctions.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexFormat.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"

namespace {

using namespace ge;

constexpr int kSurface = bench::kBenchSurfaceSize;
constexpr float kSpriteSize = 4.0f;

// Where sprite i is in frame f: a grid that drifts and wraps over the surface.
Vec2 positionOf(int i, int frame) {
    const int perRow = kSurface / static_cast<int>(kSpriteSize);
    const float x = std::fmod((i % perRow) * kSpriteSize + frame * 0.5f, static_cast<float>(kSurface));
    const float y = static_cast<float>(((i / perRow) % perRow) * kSpriteSize);
    return Vec2(x, y);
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

void BM_SpritesFloor(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
    std::vector<GLushort> indices(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<GLushort>(i * 4);
        GLushort* idx = &indices[static_cast<size_t>(i) * 6];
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
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) {
            const Vec2 p = positionOf(i, frame);
            const Color4B c(255, 255, 255, 255);
            V3F_C4B_T2F_Quad& q = quads[static_cast<size_t>(i)];
            q.tl = {Vec3(p.x, p.y + kSpriteSize, 0), c, {0, 0}};
            q.bl = {Vec3(p.x, p.y, 0), c, {0, 1}};
            q.tr = {Vec3(p.x + kSpriteSize, p.y + kSpriteSize, 0), c, {1, 0}};
            q.br = {Vec3(p.x + kSpriteSize, p.y, 0), c, {1, 1}};
        }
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
    state.counters["sprites"] = count;
    state.SetItemsProcessed(state.iterations() * count);

    for (GLuint a = 0; a < 3; ++a) gl().DisableVertexAttribArray(a);
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl().DeleteBuffers(2, buffers);
    gl().DeleteShader(vs);
    gl().DeleteShader(fs);
    gl().DeleteProgram(program);
    GL::invalidateStateCache();
}

void BM_SpritesEngineFrame(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Director* director = Director::getInstance();
    GL::invalidateStateCache();
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithTexture(s.texture, Rect(0, 0, kSpriteSize, kSpriteSize));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(positionOf(i, 0));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->mainLoop();  // switches to the scene

    Renderer* renderer = director->getRenderer();
    std::chrono::nanoseconds cpu{0};
    int64_t drawCalls = 0;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) sprites[static_cast<size_t>(i)]->setPosition(positionOf(i, frame));
        director->mainLoop();
        cpu += std::chrono::steady_clock::now() - start;
        drawCalls = renderer->getDrawnBatches();
        gl().Finish();
    }
    state.counters["sprites"] = count;
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.counters["cpu_ns_per_sprite"] =
        state.iterations() > 0
            ? static_cast<double>(cpu.count()) / (static_cast<double>(state.iterations()) * count)
            : 0.0;
    state.SetItemsProcessed(state.iterations() * count);

    // An empty scene lets the sprites go before the next run.
    director->replaceScene(Scene::create());
    director->mainLoop();
}

BENCHMARK(BM_SpritesFloor)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesEngineFrame)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
