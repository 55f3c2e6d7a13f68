// N moving sprites of one texture through the whole engine frame (director
// main loop: scheduler, visit, culling, quad commands, renderer) against the
// floor, a hand-written single-call GLES2 program that moves and draws the
// same quads on the same headless surface. Two surfaces: the engine's small
// one (256 x 256, sprites of 4 x 4) and the game's design resolution
// (1022 x 1363, blended sprites of 32 x 32). Every sprite moves every frame.
//
// BM_SpriteFrame reports the engine's and the floor's frame times (means and
// medians), their ratios, the draw calls of a frame and the engine's CPU
// time per sprite before glFinish (which holds the GL driver's vertex work).
// BM_SpriteFrameNoDriver runs the same engine frame with every GL call
// replaced by a recording stub: its "engine_ns_per_sprite" is the engine's
// own cost (the thread's CPU time), without the driver's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexFormat.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"
#include "support/FloorProgram.h"
#include "support/FrameComparison.h"
#include "support/GLRecordingStub.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;
using bench::BenchSurface;

// One benchmark case's surface and sprites.
struct Case {
    int width, height;
    float spriteSize;
    bool designSurface;

    static Case of(int64_t surfaceArg) {
        if (surfaceArg == 0) return {bench::kSmallSurface, bench::kSmallSurface, 4.0f, false};
        return {bench::kDesignWidth, bench::kDesignHeight, 32.0f, true};
    }
    BenchSurface& surface() const { return bench::benchSurface(width, height); }
    Texture2D* texture(const BenchSurface& s) const { return designSurface ? s.dot : s.texture; }

    // Where sprite i is in frame f: a grid that drifts and wraps over the surface.
    Vec2 positionOf(int i, int frame) const {
        const int perRow = static_cast<int>(width / spriteSize);
        const int perColumn = static_cast<int>(height / spriteSize);
        const float x = std::fmod((i % perRow) * spriteSize + frame * 0.5f, static_cast<float>(width));
        const float y = static_cast<float>(((i / perRow) % perColumn) * spriteSize);
        return Vec2(x, y);
    }
};

// The scene of `count` sprites, shown (the first frame has run).
std::vector<Sprite*> showSprites(const Case& c, Texture2D* texture, int count) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, c.spriteSize, c.spriteSize));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(c.positionOf(i, 0));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    GL::invalidateStateCache();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->mainLoop();  // switches to the scene
    return sprites;
}

// An empty scene lets the sprites go before the next run.
void clearScene() {
    Director* director = Director::getInstance();
    director->replaceScene(Scene::create());
    director->mainLoop();
}

void moveSprites(const Case& c, std::vector<Sprite*>& sprites, int frame) {
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(c.positionOf(static_cast<int>(i), frame));
}

// The floor's part of a frame: the same quads moved by hand.
void moveQuads(const Case& c, std::vector<V3F_C4B_T2F_Quad>& quads, int frame) {
    const Color4B white(255, 255, 255, 255);
    const float size = c.spriteSize;
    for (size_t i = 0; i < quads.size(); ++i) {
        const Vec2 p = c.positionOf(static_cast<int>(i), frame);
        V3F_C4B_T2F_Quad& q = quads[i];
        q.tl = {Vec3(p.x, p.y + size, 0), white, {0, 0}};
        q.bl = {Vec3(p.x, p.y, 0), white, {0, 1}};
        q.tr = {Vec3(p.x + size, p.y + size, 0), white, {1, 0}};
        q.br = {Vec3(p.x + size, p.y, 0), white, {1, 1}};
    }
}

// A benchmark's case on its surface with its sprites shown; `ok` is false
// (and the benchmark skipped) when there is no GL here.
struct Running {
    Case c;
    Texture2D* texture = nullptr;
    int count = 0;
    std::vector<Sprite*> sprites;
    bool ok = false;

    explicit Running(benchmark::State& state) : c(Case::of(state.range(0))), count(static_cast<int>(state.range(1))) {
        BenchSurface& s = c.surface();
        if (!s.ok) {
            state.SkipWithError("no headless GL surface");
            return;
        }
        texture = c.texture(s);
        sprites = showSprites(c, texture, count);
        ok = true;
    }
    ~Running() {
        if (ok) clearScene();
    }
    // The engine's frame: the sprites moved, then the main loop.
    void engineFrame(int frame) {
        moveSprites(c, sprites, frame);
        Director::getInstance()->mainLoop();
    }
};

void BM_SpriteFrame(benchmark::State& state) {
    Running run(state);
    if (!run.ok) return;
    bench::FloorProgram floor(run.c.width, run.c.height, run.texture->getName(), run.count);
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(run.count));
    bench::FrameComparison comparison;
    int64_t drawCalls = 0;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        floor.use();
        const auto floorFrame = bench::timed([&] {
            comparison.floorCpu += bench::cpuTimed([&] {
                moveQuads(run.c, quads, frame);
                floor.drawFrame(quads.data(), run.count);
            });
            gl().Finish();
        });
        comparison.floor += floorFrame;
        comparison.floorFrames.add(floorFrame);
        floor.release();

        const auto engineFrame = bench::timed([&] {
            comparison.engineCpu += bench::cpuTimed([&] { run.engineFrame(frame); });
            gl().Finish();
        });
        comparison.engine += engineFrame;
        comparison.engineFrames.add(engineFrame);
        ++comparison.frames;
        drawCalls = Director::getInstance()->getRenderer()->getDrawnBatches();
        state.SetIterationTime(std::chrono::duration<double>(engineFrame).count());
    }
    comparison.report(state, "sprite", run.count);
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
}

void BM_SpriteFrameNoDriver(benchmark::State& state) {
    Running run(state);
    if (!run.ok) return;
    std::chrono::nanoseconds engine{0};
    int64_t calls = 0;
    {
        bench::GLRecordingStub stub;
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            engine += bench::cpuTimed([&] { run.engineFrame(frame); });
        }
        calls = stub.calls();
    }
    bench::reportPerItem(state, "engine_ns_per_sprite", engine, run.count);
    if (state.iterations() > 0) state.counters["gl_calls_per_frame"] = static_cast<double>(calls) / state.iterations();
    state.counters["sprites"] = run.count;
}

void cases(benchmark::internal::Benchmark* b) {
    for (int surface : {0, 1}) {
        for (int count : {1000, 4000, 16000}) b->Args({surface, count});
    }
    b->ArgNames({"design", "sprites"});
}

BENCHMARK(BM_SpriteFrame)->Apply(cases)->UseManualTime()->MinTime(bench::minTime(3.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteFrameNoDriver)->Apply(cases)->Unit(benchmark::kMicrosecond);

}  // namespace
