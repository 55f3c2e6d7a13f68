// N moving sprites of one texture through the whole engine frame (director
// main loop: scheduler, visit, culling, quad commands, renderer) against the
// floor, a hand-written single-call GLES2 program that moves and draws the
// same quads on the same headless surface. Two surfaces: the engine's small
// one (256 x 256, sprites of 4 x 4) and the game's design resolution
// (1022 x 1363, blended sprites of 32 x 32). Every sprite moves every frame.
//
// BM_SpriteFrame reports the engine's and the floor's frame times, their
// ratio and the engine's CPU time per sprite before glFinish (which holds the
// GL driver's vertex work). BM_SpriteFrameNoDriver runs the same engine frame
// with every GL call replaced by a recording stub: its "engine_ns_per_sprite"
// is the engine's own cost (the thread's CPU time), without the driver's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/Director.h"
#include "platform/GLFunctions.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexFormat.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"
#include "support/FloorProgram.h"
#include "support/FrameComparison.h"
#include "support/GLRecordingStub.h"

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

void BM_SpriteFrame(benchmark::State& state) {
    const Case c = Case::of(state.range(0));
    BenchSurface& s = c.surface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(1));
    Texture2D* texture = c.texture(s);
    std::vector<Sprite*> sprites = showSprites(c, texture, count);
    Director* director = Director::getInstance();

    bench::FloorProgram floor(c.width, c.height, texture->getName(), count);
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
    const Color4B white(255, 255, 255, 255);
    const float size = c.spriteSize;
    bench::FrameComparison comparison;
    int64_t drawCalls = 0;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        floor.use();
        comparison.floor += bench::timed([&] {
            comparison.floorCpu += bench::cpuTimed([&] {
            for (int i = 0; i < count; ++i) {
                const Vec2 p = c.positionOf(i, frame);
                V3F_C4B_T2F_Quad& q = quads[static_cast<size_t>(i)];
                q.tl = {Vec3(p.x, p.y + size, 0), white, {0, 0}};
                q.bl = {Vec3(p.x, p.y, 0), white, {0, 1}};
                q.tr = {Vec3(p.x + size, p.y + size, 0), white, {1, 0}};
                q.br = {Vec3(p.x + size, p.y, 0), white, {1, 1}};
            }
            floor.drawFrame(quads.data(), count);
            });
            gl().Finish();
        });
        floor.release();

        const auto engineFrame = bench::timed([&] {
            comparison.engineCpu += bench::cpuTimed([&] {
                moveSprites(c, sprites, frame);
                director->mainLoop();
            });
            gl().Finish();
        });
        comparison.engine += engineFrame;
        ++comparison.frames;
        drawCalls = director->getRenderer()->getDrawnBatches();
        state.SetIterationTime(std::chrono::duration<double>(engineFrame).count());
    }
    comparison.report(state, "sprite", count);
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    clearScene();
}

void BM_SpriteFrameNoDriver(benchmark::State& state) {
    const Case c = Case::of(state.range(0));
    BenchSurface& s = c.surface();
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(1));
    std::vector<Sprite*> sprites = showSprites(c, c.texture(s), count);
    Director* director = Director::getInstance();
    std::chrono::nanoseconds engine{0};
    int64_t calls = 0;
    {
        bench::GLRecordingStub stub;
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            engine += bench::cpuTimed([&] {
                moveSprites(c, sprites, frame);
                director->mainLoop();
            });
        }
        calls = stub.calls();
    }
    bench::reportPerItem(state, "engine_ns_per_sprite", engine, count);
    if (state.iterations() > 0) state.counters["gl_calls_per_frame"] = static_cast<double>(calls) / state.iterations();
    state.counters["sprites"] = count;
    clearScene();
}

void cases(benchmark::internal::Benchmark* b) {
    for (int surface : {0, 1}) {
        for (int count : {1000, 4000, 16000}) b->Args({surface, count});
    }
    b->ArgNames({"design", "sprites"});
}

BENCHMARK(BM_SpriteFrame)->Apply(cases)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteFrameNoDriver)->Apply(cases)->Unit(benchmark::kMicrosecond);

}  // namespace
