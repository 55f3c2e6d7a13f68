// 10,000 live particles of one system through the whole engine frame (the
// scheduler's update moves them and writes their quads, the frame draws
// them), beside the same number of sprites that circle the same way, each
// moved by hand every frame and drawn through the sprite path. Both circle
// the surface's centre, so the two "cpu_ns_per_*" counters compare the cost
// of one particle with one sprite. Each frame ends with glFinish; the CPU
// time is the main loop's (and the sprites' moving), before glFinish.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "director/Director.h"
#include "particles/ParticleSystemQuad.h"
#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"

namespace {

using namespace ge;
using bench::benchSurface;

constexpr float kCentre = bench::kSmallSurface / 2.0f;
constexpr float kSize = 4.0f;

class BenchParticles : public ParticleSystemQuad {
public:
    static BenchParticles* create(int count) {
        auto* system = new BenchParticles();
        if (!system->initWithTotalParticles(count)) {
            system->release();
            return nullptr;
        }
        system->autorelease();
        return system;
    }
};

// Particles that live for ever on circles of radius 8 to 120 around the
// system, a quarter to three quarters of a turn a second; all born at once.
BenchParticles* makeSystem(int count, Texture2D* texture) {
    BenchParticles* system = BenchParticles::create(count);
    if (!system) return nullptr;
    system->setEmitterMode(ParticleSystem::Mode::RADIUS);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setLife(1e6f);
    system->setEmissionRate(1e9f);
    system->setStartRadius(64);
    system->setStartRadiusVar(56);
    system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    system->setRotatePerSecond(180);
    system->setRotatePerSecondVar(90);
    system->setAngleVar(180);
    system->setStartSize(kSize);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setStartColor(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(1, 1, 1, 1));
    system->setTexture(texture);
    system->setPosition(Vec2(kCentre, kCentre));
    system->update(1.0f);  // every particle born now, whatever the first frames' steps
    return system;
}

void report(benchmark::State& state, const char* perItem, int count, std::chrono::nanoseconds cpu,
            int64_t drawCalls) {
    state.counters["items"] = count;
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    const double items = static_cast<double>(state.iterations()) * count;
    if (items > 0) state.counters[perItem] = static_cast<double>(cpu.count()) / items;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParticlesFrame(benchmark::State& state) {
    auto& surface = benchSurface();
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Scene* scene = Scene::create();
    BenchParticles* system = makeSystem(count, surface.texture);
    scene->addChild(system);
    bench::showScene(scene);
    if (system->getParticleCount() != count) {
        state.SkipWithError("the system did not fill");
        bench::clearScene();
        return;
    }

    Director* director = Director::getInstance();
    std::chrono::nanoseconds cpu{0};
    int64_t drawCalls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop();
        cpu += std::chrono::steady_clock::now() - start;
        drawCalls = director->getRenderer()->getDrawnBatches();
        gl().Finish();
    }
    report(state, "cpu_ns_per_particle", count, cpu, drawCalls);
    bench::clearScene();
}

void BM_ParticlesAsSprites(benchmark::State& state) {
    auto& surface = benchSurface();
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    struct Orbit {
        Sprite* sprite;
        float radius, angle, speed;
    };
    Scene* scene = Scene::create();
    std::vector<Orbit> orbits;
    orbits.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithTexture(surface.texture, Rect(0, 0, kSize, kSize));
        scene->addChild(sprite);
        const float f = static_cast<float>(i) / static_cast<float>(count);
        orbits.push_back({sprite, 8 + 112 * f, 6.2831853f * f * 37, 1.57f + 3.14f * f});
    }
    bench::showScene(scene);

    Director* director = Director::getInstance();
    std::chrono::nanoseconds cpu{0};
    int64_t drawCalls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const float dt = 1.0f / 60.0f;
        for (Orbit& o : orbits) {
            o.angle += o.speed * dt;
            o.sprite->setPosition(kCentre - std::cos(o.angle) * o.radius, kCentre - std::sin(o.angle) * o.radius);
        }
        director->mainLoop();
        cpu += std::chrono::steady_clock::now() - start;
        drawCalls = director->getRenderer()->getDrawnBatches();
        gl().Finish();
    }
    report(state, "cpu_ns_per_sprite", count, cpu, drawCalls);
    bench::clearScene();
}

BENCHMARK(BM_ParticlesFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesAsSprites)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
