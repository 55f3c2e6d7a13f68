// The emitter and the particle simulation, stepped by hand with fixed time
// steps: positions, colours and sizes against values worked out from the
// formulas, emission timing, the three position types, the order of the
// random numbers, and the system's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "ParticleTestSupport.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

constexpr float kStep = 0.125f;  // binary fractions keep the hand values exact

using ParticleSimulationTest = DirectorTest;

// Steps the system `frames` times by kStep.
void run(ParticleSystem* system, int frames) {
    for (int i = 0; i < frames; ++i) system->update(kStep);
}

struct GravityCase {
    const char* name;
    std::function<void(ParticleSystem*)> set;
    int frames;
    Vec2 position;
};

// One particle (life 2 s) born in the first frame; in frame k its velocity
// has had k steps of acceleration and its position k steps of velocity.
TEST_F(ParticleSimulationTest, GravityModeMovesByTheFormulas) {
    const GravityCase cases[] = {
        // dir_k = (100, -6.25 k); pos_N = (12.5 N, -0.78125 N (N + 1) / 2)
        {"speed and gravity, 1 frame",
         [](ParticleSystem* s) { s->setSpeed(100); s->setGravity(Vec2(0, -50)); }, 1, Vec2(12.5f, -0.78125f)},
        {"speed and gravity, 4 frames",
         [](ParticleSystem* s) { s->setSpeed(100); s->setGravity(Vec2(0, -50)); }, 4, Vec2(50, -7.8125f)},
        // angle 90: (cos, sin) × 40 points straight up, 4 frames of 5 points
        {"angle", [](ParticleSystem* s) { s->setSpeed(40); s->setAngle(90); }, 4, Vec2(0, 20)},
        // radial acceleration 8 away from the origin at (10, 0): dir_k = k,
        // pos_N = 10 + 0.0625 N (N + 1)
        {"radial acceleration",
         [](ParticleSystem* s) { s->setSourcePosition(Vec2(10, 0)); s->setRadialAccel(8); }, 4, Vec2(11.25f, 0)},
        // tangential: the radial unit (1, 0) turned to (0, 1)
        {"tangential acceleration",
         [](ParticleSystem* s) { s->setSourcePosition(Vec2(10, 0)); s->setTangentialAccel(8); }, 1,
         Vec2(10, 0.125f)},
        // y flipped: only the sign of the whole step changes
        {"y flipped",
         [](ParticleSystem* s) { s->setSpeed(100); s->setGravity(Vec2(0, -50)); s->setYCoordFlipped(-1); }, 4,
         Vec2(-50, 7.8125f)},
    };
    for (const GravityCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSystem* system = RecordingSystem::create(1);
        setQuietSettings(system);
        c.set(system);
        run(system, c.frames);
        ASSERT_EQ(system->getParticleCount(), 1);
        ASSERT_EQ(system->positions.size(), 1u);
        EXPECT_TRUE(pointNear(system->getParticles()[0].pos, c.position.x, c.position.y));
        EXPECT_TRUE(pointNear(system->positions[0], c.position.x, c.position.y));
    }
}

struct RadiusCase {
    const char* name;
    float endRadius;
    int yFlipped;
    int frames;
    Vec2 position;
};

// Start radius 40, 90 degrees a second from angle 0, life 2 s: after t
// seconds the angle is t × pi / 2 and the radius 40 + (end - 40) t / 2; the
// particle sits at (-cos angle × radius, -sin angle × radius).
TEST_F(ParticleSimulationTest, RadiusModeCirclesByTheFormulas) {
    const float half = std::sqrt(0.5f);
    const RadiusCase cases[] = {
        {"half a second, closing to 20", 20, 1, 4, Vec2(-half * 35, -half * 35)},
        {"one second, closing to 20", 20, 1, 8, Vec2(0, -30)},
        {"constant radius", ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS, 1, 8, Vec2(0, -40)},
        {"y flipped", 20, -1, 4, Vec2(-half * 35, half * 35)},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSystem* system = RecordingSystem::create(1);
        setQuietSettings(system);
        system->setEmitterMode(ParticleSystem::Mode::RADIUS);
        system->setStartRadius(40);
        system->setEndRadius(c.endRadius);
        system->setRotatePerSecond(90);
        system->setYCoordFlipped(c.yFlipped);
        run(system, c.frames);
        ASSERT_EQ(system->positions.size(), 1u);
        EXPECT_TRUE(pointNear(system->positions[0], c.position.x, c.position.y));
    }
}

// Colour, size and spin go linearly from start to end over the life of 2 s.
TEST_F(ParticleSimulationTest, ColourSizeAndSpinChangeOverTheLife) {
    struct Case {
        int frames;
        Color4F colour;
        float size;
        float rotation;
    };
    // start (1, 0.5, 0, 1) to end (0, 0.5, 1, 0); size 10 to 20; spin 0 to 90
    const Case cases[] = {
        {1, Color4F(0.9375f, 0.5f, 0.0625f, 0.9375f), 10.625f, 5.625f},
        {4, Color4F(0.75f, 0.5f, 0.25f, 0.75f), 12.5f, 22.5f},
        {15, Color4F(0.0625f, 0.5f, 0.9375f, 0.0625f), 19.375f, 84.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        RecordingSystem* system = RecordingSystem::create(1);
        setQuietSettings(system);
        system->setStartColor(Color4F(1, 0.5f, 0, 1));
        system->setEndColor(Color4F(0, 0.5f, 1, 0));
        system->setEndSize(20);
        system->setEndSpin(90);
        run(system, c.frames);
        ASSERT_EQ(system->getParticleCount(), 1);
        const Particle& p = system->getParticles()[0];
        EXPECT_FLOAT_EQ(p.color.r, c.colour.r);
        EXPECT_FLOAT_EQ(p.color.g, c.colour.g);
        EXPECT_FLOAT_EQ(p.color.b, c.colour.b);
        EXPECT_FLOAT_EQ(p.color.a, c.colour.a);
        EXPECT_FLOAT_EQ(p.size, c.size);
        EXPECT_FLOAT_EQ(p.rotation, c.rotation);
    }
    // The 16th step ends the life: the particle is gone.
    RecordingSystem* system = RecordingSystem::create(1);
    setQuietSettings(system);
    run(system, 16);
    EXPECT_EQ(system->getParticleCount(), 0);
}

// A system at (100, 50) in a parent at (10, 0) emits a still particle at
// its origin; then the system or its parent moves by (30, 0).
TEST_F(ParticleSimulationTest, PositionTypesDecideWhatParticlesFollow) {
    struct Case {
        ParticleSystem::PositionType type;
        bool moveParent;
        Vec2 position;  // of the particle in the system's space after the move
    };
    using T = ParticleSystem::PositionType;
    const Case cases[] = {
        {T::FREE, false, Vec2(-30, 0)},      // stays in world space
        {T::FREE, true, Vec2(-30, 0)},
        {T::RELATIVE, false, Vec2(-30, 0)},  // stays in the parent's space
        {T::RELATIVE, true, Vec2(0, 0)},     // ... which moved
        {T::GROUPED, false, Vec2(0, 0)},     // moves with the system
        {T::GROUPED, true, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << ", parent moves " << c.moveParent);
        Node* parent = Node::create();
        parent->setPosition(Vec2(10, 0));
        RecordingSystem* system = RecordingSystem::create(1);
        setQuietSettings(system);
        system->setPositionType(c.type);
        system->setPosition(Vec2(100, 50));
        parent->addChild(system);
        run(system, 1);
        ASSERT_EQ(system->positions.size(), 1u);
        EXPECT_TRUE(pointNear(system->positions[0], 0, 0));

        Node* moved = c.moveParent ? parent : static_cast<Node*>(system);
        moved->setPosition(moved->getPosition() + Vec2(30, 0));
        run(system, 1);
        ASSERT_EQ(system->positions.size(), 1u);
        EXPECT_TRUE(pointNear(system->positions[0], c.position.x, c.position.y));
    }
}

// Rate 8 (one particle per 0.125 s) and steps of 0.1875 s: the counter
// carries the remainder, and a particle comes only when it strictly passes
// 0.125.
TEST_F(ParticleSimulationTest, EmissionCarriesTheRemainder) {
    RecordingSystem* system = RecordingSystem::create(100);
    setQuietSettings(system);
    system->setEmissionRate(8);
    system->setLife(100);
    const int expected[] = {1, 2, 4, 5, 7, 8};
    for (int count : expected) {
        system->update(0.1875f);
        EXPECT_EQ(system->getParticleCount(), count);
    }
    // A full system stops there.
    RecordingSystem* small = RecordingSystem::create(3);
    setQuietSettings(small);
    small->setLife(100);
    small->update(10.0f);
    EXPECT_EQ(small->getParticleCount(), 3);
    EXPECT_TRUE(small->isFull());
    EXPECT_FALSE(small->addParticle());
}

TEST_F(ParticleSimulationTest, DurationEndsEmission) {
    struct Case {
        float duration;
        int frames;
        bool active;
    };
    const Case cases[] = {
        {1.0f, 8, true},   // elapsed 1.0 is not past 1
        {1.0f, 9, false},  // 1.125 is
        {ParticleSystem::DURATION_INFINITY, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " s, " << c.frames << " frames");
        RecordingSystem* system = RecordingSystem::create(2000);
        setQuietSettings(system);
        system->setEmissionRate(100);
        system->setDuration(c.duration);
        run(system, c.frames);
        EXPECT_EQ(system->isActive(), c.active);
        if (!c.active) {
            EXPECT_FLOAT_EQ(system->getElapsed(), c.duration);
        }
    }

    // Rate 8: a particle per step from the second (0.125 is not past 0.125).
    // Those alive when emission stops finish their lives; a reset emits again.
    RecordingSystem* system = RecordingSystem::create(100);
    setQuietSettings(system);
    system->setEmissionRate(8);
    system->setDuration(1.0f);
    run(system, 9);
    EXPECT_EQ(system->getParticleCount(), 8);
    run(system, 1);
    EXPECT_EQ(system->getParticleCount(), 8);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    run(system, 1);
    EXPECT_EQ(system->getParticleCount(), 0);  // the old ones died
    run(system, 1);
    EXPECT_EQ(system->getParticleCount(), 1);
}

// With every variance 0 but one, that one property shows the random number
// drawn at its place in the order of initParticle.
TEST_F(ParticleSimulationTest, RandomNumbersAreDrawnInOneOrder) {
    struct Case {
        const char* name;
        bool radiusMode;
        std::function<void(ParticleSystem*)> set;
        std::function<float(const Particle&)> read;
        int draw;  // index of the random number it takes
        std::function<float(float)> expected;
    };
    const float k = 0.017453292f;
    const Case cases[] = {
        {"life", false, [](ParticleSystem* s) { s->setLifeVar(0.5f); }, [](const Particle& p) { return p.timeToLive; },
         0, [](float r) { return 2.0f + 0.5f * r; }},
        {"position y", false, [](ParticleSystem* s) { s->setPosVar(Vec2(0, 7)); },
         [](const Particle& p) { return p.pos.y; }, 2, [](float r) { return 7 * r; }},
        {"start blue", false,
         [](ParticleSystem* s) { s->setStartColor(Color4F(1, 1, 0.5f, 1)); s->setStartColorVar(Color4F(0, 0, 0.25f, 0)); },
         [](const Particle& p) { return p.color.b; }, 5, [](float r) { return 0.5f + 0.25f * r; }},
        {"end alpha", false,
         [](ParticleSystem* s) { s->setEndColor(Color4F(1, 1, 1, 0.5f)); s->setEndColorVar(Color4F(0, 0, 0, 0.25f)); },
         [](const Particle& p) { return p.deltaColor.a; }, 10, [](float r) { return (0.25f * r - 0.5f) / 2.0f; }},
        {"start size", false, [](ParticleSystem* s) { s->setStartSizeVar(4); },
         [](const Particle& p) { return p.size; }, 11, [](float r) { return 10 + 4 * r; }},
        {"end size", false, [](ParticleSystem* s) { s->setEndSize(20); s->setEndSizeVar(4); },
         [](const Particle& p) { return p.deltaSize; }, 12, [](float r) { return (10 + 4 * r) / 2.0f; }},
        // without an end size of its own no number is drawn for it
        {"end spin", false, [](ParticleSystem* s) { s->setEndSpinVar(30); },
         [](const Particle& p) { return p.deltaRotation; }, 13, [](float r) { return 30 * r / 2.0f; }},
        {"angle", false, [](ParticleSystem* s) { s->setSpeed(10); s->setAngleVar(30); },
         [](const Particle& p) { return p.modeA.dir.y; }, 14,
         [k](float r) { return std::sin(30 * r * k) * 10; }},
        {"speed", false, [](ParticleSystem* s) { s->setSpeedVar(25); },
         [](const Particle& p) { return p.modeA.dir.x; }, 15, [](float r) { return 25 * r; }},
        {"tangential", false, [](ParticleSystem* s) { s->setTangentialAccelVar(3); },
         [](const Particle& p) { return p.modeA.tangentialAccel; }, 17, [](float r) { return 3 * r; }},
        {"start radius", true, [](ParticleSystem* s) { s->setStartRadiusVar(5); },
         [](const Particle& p) { return p.modeB.radius; }, 15, [](float r) { return 40 + 5 * r; }},
        {"rotate per second", true, [](ParticleSystem* s) { s->setRotatePerSecondVar(45); },
         [](const Particle& p) { return p.modeB.degreesPerSecond; }, 17,
         [k](float r) { return (90 + 45 * r) * k; }},
    };
    const unsigned int seed = 1234;
    const std::vector<float> r = randomSequence(seed, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSystem* system = RecordingSystem::create(1);
        setQuietSettings(system);
        if (c.radiusMode) {
            system->setEmitterMode(ParticleSystem::Mode::RADIUS);
            system->setStartRadius(40);
            system->setEndRadius(20);
            system->setRotatePerSecond(90);
        }
        c.set(system);
        RandomGenerator::shared().seed(seed);
        ASSERT_TRUE(system->addParticle());
        EXPECT_NEAR(c.read(system->getParticles()[0]), c.expected(r[static_cast<size_t>(c.draw)]), 1e-5);
    }
}

// The same seed gives the same particles; another seed does not.
TEST_F(ParticleSimulationTest, AFixedSeedRepeatsTheRun) {
    auto runWithSeed = [](unsigned int seed) {
        RecordingSystem* system = RecordingSystem::create(50);
        setQuietSettings(system);
        system->setEmissionRate(40);
        system->setLifeVar(0.5f);
        system->setPosVar(Vec2(5, 5));
        system->setStartColorVar(Color4F(0.2f, 0.2f, 0.2f, 0.2f));
        system->setEndColorVar(Color4F(0.2f, 0.2f, 0.2f, 0.2f));
        system->setStartSizeVar(3);
        system->setEndSize(2);
        system->setEndSizeVar(1);
        system->setSpeed(50);
        system->setSpeedVar(20);
        system->setAngleVar(180);
        system->setRadialAccelVar(10);
        RandomGenerator::shared().seed(seed);
        run(system, 12);
        return std::vector<Particle>(system->getParticles(), system->getParticles() + system->getParticleCount());
    };
    const std::vector<Particle> first = runWithSeed(99);
    const std::vector<Particle> again = runWithSeed(99);
    const std::vector<Particle> other = runWithSeed(100);
    ASSERT_EQ(first.size(), again.size());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(Particle)), 0);
    ASSERT_EQ(first.size(), other.size());
    EXPECT_NE(std::memcmp(first.data(), other.data(), first.size() * sizeof(Particle)), 0);
}

// Variances that reach past the valid ranges are cut back to them.
TEST_F(ParticleSimulationTest, VariancesStayWithinValidRanges) {
    RecordingSystem* system = RecordingSystem::create(200);
    setQuietSettings(system);
    system->setStartColor(Color4F(0.9f, 0.1f, 0.5f, 1.0f));
    system->setStartColorVar(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(0.1f, 0.9f, 0.5f, 0.0f));
    system->setEndColorVar(Color4F(1, 1, 1, 1));
    system->setStartSize(2);
    system->setStartSizeVar(10);
    system->setEndSize(1);
    system->setEndSizeVar(10);
    RandomGenerator::shared().seed(5);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(system->addParticle());
    for (int i = 0; i < 200; ++i) {
        const Particle& p = system->getParticles()[i];
        for (float channel : {p.color.r, p.color.g, p.color.b, p.color.a}) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
        const float end[] = {p.color.r + p.deltaColor.r * p.timeToLive, p.color.a + p.deltaColor.a * p.timeToLive};
        for (float channel : end) {
            EXPECT_GE(channel, -1e-5f);
            EXPECT_LE(channel, 1.0f + 1e-5f);
        }
        EXPECT_GE(p.size, 0.0f);
        EXPECT_GE(p.size + p.deltaSize * p.timeToLive, -1e-4f);
    }
    run(system, 15);
    for (int i = 0; i < system->getParticleCount(); ++i) EXPECT_GE(system->getParticles()[i].size, 0.0f);
}

TEST_F(ParticleSimulationTest, ParticleCountsOutsideTheRangeAreRefused) {
    for (int count : {-1, ParticleSystem::MAX_PARTICLES + 1, 1 << 30}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(RecordingSystem::create(count), nullptr);
    }
    for (int count : {0, ParticleSystem::MAX_PARTICLES}) {
        RecordingSystem* system = RecordingSystem::create(count);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), count);
    }
}

// Emission for 1 s of particles living 5 s: the system leaves its parent
// when the last one dies, about 6 s after it started, and is deleted only
// when the frame's pool is drained.
TEST_F(ParticleSimulationTest, AutoRemoveLeavesTheParentWhenDone) {
    // Reads its own state after the base update, which removed it.
    class Watched : public RecordingSystem {
    public:
        ~Watched() override {
            if (deleted) *deleted = true;
        }
        void update(float dt) override {
            RecordingSystem::update(dt);
            lastCount = getParticleCount();
        }
        bool* deleted = nullptr;
        int lastCount = -1;
    };
    bool deleted = false;
    auto* system = new Watched();
    ASSERT_TRUE(system->initWithTotalParticles(100));
    system->deleted = &deleted;
    setQuietSettings(system);
    system->setDuration(1.0f);
    system->setLife(5.0f);
    system->setAutoRemoveOnFinish(true);
    Node* parent = Node::create();
    parent->addChild(system);
    system->release();

    int frames = 0;
    while (system->getParent() && frames < 100) {
        system->update(kStep);
        ++frames;
    }
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_NEAR(frames * kStep, 6.0f, 0.25f);
    EXPECT_EQ(system->lastCount, 0);
    EXPECT_FALSE(deleted);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(deleted);
}

// An active system whose particles all died between emissions stays.
TEST_F(ParticleSimulationTest, AutoRemoveWaitsForTheEndOfEmission) {
    Node* parent = Node::create();
    RecordingSystem* system = RecordingSystem::create(10);
    setQuietSettings(system);
    system->setEmissionRate(1.0f);
    system->setLife(0.25f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    run(system, 12);  // one particle at 1.125 s, dead at 1.25 s
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParent(), parent);
}

// In a running scene the system steps itself once per frame.
TEST_F(ParticleSimulationTest, ARunningSystemUpdatesEveryFrame) {
    attachView(64, 64);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    pass();
    RecordingSystem* system = RecordingSystem::create(100);
    setQuietSettings(system);
    system->setLife(100);
    system->setEmissionRate(60);
    scene->addChild(system);
    for (int i = 0; i < 10; ++i) pass(1000000 / 30);
    EXPECT_GE(system->getParticleCount(), 15);
    EXPECT_LE(system->getParticleCount(), 20);
    // Out of the scene it stands still.
    system->retain();
    scene->removeChild(system);
    const int count = system->getParticleCount();
    pass(100000);
    EXPECT_EQ(system->getParticleCount(), count);
    system->release();
}

}  // namespace
}  // namespace ge::test
