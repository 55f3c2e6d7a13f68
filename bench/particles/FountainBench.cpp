// A fountain of particles on the game's design surface (1022 x 1363): one
// ParticleSystemQuad at the centre in gravity mode holding N particles at
// most, N / 1.5 born a second and each living 1 to 2 seconds, so that the
// system stays full; they leave upwards with a spread of angles and speeds,
// gravity pulls them down, and their sizes and colours vary; each is a
// 16 x 16 soft round dot. The frame loop runs on a clock advanced by 1/60 s a
// frame, from a system already full; every frame ends with glFinish.
//
// Counters: "frame_ms_median" (whole frames; the Time column is their mean),
// "update_ns_per_particle" (the system's update alone, which moves the
// particles and writes their quads, in thread CPU time per live particle),
// "cpu_ms" (the frame's thread CPU time before glFinish), "particles" (live
// ones, mean) and "draw_calls" (of the last frame).
#include <benchmark/benchmark.h>

#include <chrono>

#include "particles/ParticleSystemQuad.h"
#include "scene/Scene.h"
#include "support/BenchSurface.h"
#include "support/FrameComparison.h"
#include "support/FrameLoop.h"
#include "support/ManualClock.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

constexpr long kStepUs = 16667;  // 1/60 s
constexpr float kStep = kStepUs / 1e6f;

// The fountain, timing its own updates.
class Fountain : public ParticleSystemQuad {
public:
    static Fountain* create(int count, Texture2D* texture) {
        auto* fountain = new Fountain();
        if (!fountain->initWithTotalParticles(count)) {
            fountain->release();
            return nullptr;
        }
        fountain->autorelease();
        fountain->setDuration(DURATION_INFINITY);
        fountain->setEmitterMode(Mode::GRAVITY);
        fountain->setLife(1.5f);
        fountain->setLifeVar(0.5f);
        fountain->setEmissionRate(static_cast<float>(count) / 1.5f);
        fountain->setAngle(90.0f);
        fountain->setAngleVar(20.0f);
        fountain->setSpeed(600.0f);
        fountain->setSpeedVar(150.0f);
        fountain->setGravity(Vec2(0.0f, -600.0f));
        fountain->setPosVar(Vec2(8.0f, 0.0f));
        fountain->setStartSize(16.0f);
        fountain->setStartSizeVar(4.0f);
        fountain->setEndSize(16.0f);
        fountain->setEndSizeVar(4.0f);
        fountain->setStartColor(Color4F(1.0f, 0.7f, 0.3f, 1.0f));
        fountain->setStartColorVar(Color4F(0.2f, 0.2f, 0.2f, 0.0f));
        fountain->setEndColor(Color4F(0.9f, 0.3f, 0.1f, 0.3f));
        fountain->setEndColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
        fountain->setTexture(texture);
        return fountain;
    }

    void update(float dt) override {
        const auto start = bench::threadCpuTime();
        ParticleSystemQuad::update(dt);
        updateCpu += bench::threadCpuTime() - start;
        updatedParticles += getParticleCount();
    }

    std::chrono::nanoseconds updateCpu{0};
    int64_t updatedParticles = 0;
};

void BM_ParticleFountain(benchmark::State& state) {
    bench::BenchSurface& surface = bench::benchSurface(bench::kDesignWidth, bench::kDesignHeight);
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Fountain* fountain = Fountain::create(count, surface.smallDot);
    if (!fountain) {
        state.SkipWithError("the engine refuses a system of this many particles");
        return;
    }
    fountain->setPosition(Vec2(bench::kDesignWidth / 2.0f, bench::kDesignHeight / 2.0f));
    // Two and a half seconds of the fountain, so that births and deaths balance.
    for (int i = 0; i < 150; ++i) fountain->update(kStep);

    bench::ManualClock clock;
    Scene* scene = Scene::create();
    scene->addChild(fountain);
    const auto tick = [&] { clock.advance(kStepUs); };
    bench::showScene(scene, 3, tick);  // the scene switched in and drawn
    fountain->updateCpu = std::chrono::nanoseconds{0};
    fountain->updatedParticles = 0;

    bench::runFrames(state, [&](int) { tick(); });
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0) {
        state.counters["particles"] = static_cast<double>(fountain->updatedParticles) / iterations;
    }
    if (fountain->updatedParticles > 0) {
        state.counters["update_ns_per_particle"] =
            static_cast<double>(fountain->updateCpu.count()) / static_cast<double>(fountain->updatedParticles);
    }
    bench::clearScene(tick);
}

BENCHMARK(BM_ParticleFountain)
    ->ArgName("particles")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->MinTime(bench::minTime(2.0))
    ->Unit(benchmark::kMillisecond);

}  // namespace
