// Damage scattered over the screen: hundreds of small dots (8 x 8 pixels)
// spread over the design surface (1022 x 1363) above a background, each
// moving a little every frame, as particles or many small sprites do. The
// frame is drawn where it changed ("full:0") or in full ("full:1"), through
// the director's main loop on the headless surface, whose one buffer keeps
// the frame before. Counters per frame: "wall_ms" (with glFinish), "cpu_ms"
// (the main thread's), "tracking_ms" (listing the frame and finding what
// changed: the damage tracker's cost) and the shares of PixelCounters.h.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"
#include "support/FrameComparison.h"
#include "support/PixelCounters.h"
#include "support/RendererTestAccess.h"

namespace {

using namespace ge;

// Where dot i is in frame f: spread by a fixed walk over the surface,
// drifting a pixel a frame.
Vec2 dotAt(int i, int frame) {
    const float x = static_cast<float>((i * 397 + frame) % (bench::kDesignWidth - 8));
    const float y = static_cast<float>((i * 211 + (i % 3) * frame) % (bench::kDesignHeight - 8));
    return Vec2(x, y);
}

void BM_ScatteredDamageFrame(benchmark::State& state) {
    bench::BenchSurface& s = bench::benchSurface(bench::kDesignWidth, bench::kDesignHeight);
    if (!s.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Scene* scene = Scene::create();
    Sprite* background = Sprite::createWithTexture(s.texture, Rect(0, 0, 2, 2));
    background->setAnchorPoint(Vec2(0, 0));
    background->setScale(bench::kDesignWidth / 2.0f, bench::kDesignHeight / 2.0f);
    scene->addChild(background);
    std::vector<Sprite*> dots;
    for (int i = 0; i < count; ++i) {
        Sprite* dot = Sprite::createWithTexture(s.smallDot);
        dot->setAnchorPoint(Vec2(0, 0));
        dot->setScale(0.5f);
        dot->setPosition(dotAt(i, 0));
        scene->addChild(dot);
        dots.push_back(dot);
    }
    bench::showScene(scene);
    Renderer* renderer = Director::getInstance()->getRenderer();
    RendererTestAccess::setPartialRedraw(*renderer, state.range(1) == 0);
    bench::showScene(scene, 2);

    std::chrono::nanoseconds cpu{0}, wall{0};
    int frame = 0;
    {
        bench::PixelCounters pixels(renderer);
        for (auto _ : state) {
            ++frame;
            wall += bench::timed([&] {
                cpu += bench::cpuTimed([&] {
                    for (int i = 0; i < count; ++i) dots[static_cast<std::size_t>(i)]->setPosition(dotAt(i, frame));
                    Director::getInstance()->mainLoop();
                });
                gl().Finish();
            });
            pixels.addFrame();
        }
        pixels.report(state);
    }
    const double n = frame > 0 ? frame : 1;
    state.counters["cpu_ms"] = std::chrono::duration<double, std::milli>(cpu).count() / n;
    state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(wall).count() / n;
    RendererTestAccess::setPartialRedraw(*renderer, true);
    bench::clearScene();
}

BENCHMARK(BM_ScatteredDamageFrame)
    ->ArgNames({"dots", "full"})
    ->ArgsProduct({{100, 300, 600}, {0, 1}})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
