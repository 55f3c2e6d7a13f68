#pragma once
// Particle systems under test: a system that records where the update puts
// each live particle, settings for one particle that is easy to follow by
// hand, and the random numbers a system draws after the engine's generator
// is seeded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/RandomGenerator.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemQuad.h"

namespace ge::test {

// The base system; each update records the live particles' new positions
// (node space) in array order.
class RecordingSystem : public ParticleSystem {
public:
    static RecordingSystem* create(int totalParticles) {
        auto* system = new RecordingSystem();
        if (!system->initWithTotalParticles(totalParticles)) {
            system->release();
            return nullptr;
        }
        system->autorelease();
        return system;
    }

    void updateQuadWithParticle(Particle*, const Vec2& newPosition) override {
        if (_particleIdx == 0) positions.clear();
        positions.push_back(newPosition);
    }

    std::vector<Vec2> positions;
};

// The quad system made with a particle count.
class QuadSystem : public ParticleSystemQuad {
public:
    static QuadSystem* create(int totalParticles) {
        auto* system = new QuadSystem();
        if (!system->initWithTotalParticles(totalParticles)) {
            system->release();
            return nullptr;
        }
        system->autorelease();
        return system;
    }
};

// Still white particles of 10 points living 2 seconds, no variance, 12 a
// second: with steps of 0.125 s the first is born in the first step.
inline void setQuietSettings(ParticleSystem* system) {
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setLife(2.0f);
    system->setEmissionRate(12.0f);
    system->setStartColor(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(1, 1, 1, 1));
    system->setStartSize(10.0f);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
}

// The point within a tolerance of (x, y).
inline ::testing::AssertionResult pointNear(const Vec2& actual, float x, float y, float tolerance = 1e-4f) {
    if (std::abs(actual.x - x) <= tolerance && std::abs(actual.y - y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not near (" << x << ", "
                                         << y << ")";
}

// The random numbers from -1 to 1 that a system draws after the engine's
// generator is seeded with `seed`.
inline std::vector<float> randomSequence(unsigned int seed, int count) {
    RandomGenerator generator(seed);
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(2.0f * (static_cast<float>(generator.next()) / 2147483648.0f) - 1.0f);
    }
    return values;
}

}  // namespace ge::test
