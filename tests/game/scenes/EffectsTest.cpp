// The television picture of a scene change and the confetti: where the bands
// of the picture go frame by frame, what it draws, and how the two kinds of
// confetti emit and end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "director/Director.h"
#include "base/Scheduler.h"
#include "common/ExplodeRibbon.h"
#include "common/Ribbon.h"
#include "model/GameRandom.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene/Scene.h"
#include "scenes/Signal.h"
#include "sprites/Sprite.h"
#include "support/RenderTestSupport.h"

namespace {

using ge::test::RGBA;

// The tests drive the scene change picture and the confetti by hand, step by step, so that
// positions and counts can be worked out beforehand. Signal is first moved by direct update()
// calls and its vertices compared with its targets, then drawn once without drift and read back
// pixel by pixel. The confetti runs on the director's scheduler in fixed steps, with particle
// counts checked against emission rate and lifetime. The random generator is seeded where random
// values come into play, so that runs repeat.
class SignalTest : public ge::test::RenderTest {
protected:
    // A sprite of a 2 x 2 texture: red and green below, blue and white above.
    ge::Sprite* quarters() {
        auto* texture = new ge::Texture2D();
        const std::vector<RGBA> texels{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        EXPECT_TRUE(texture->initWithData(texels.data(), texels.size() * 4, ge::Texture2D::PixelFormat::RGBA8888, 2, 2,
                                          ge::Size(2, 2)));
        // Without smoothing, the stretched 2 x 2 texture stays four flat 16 x 16 quarters; blended
        // texels would break the exact colour checks.
        texture->setAliasTexParameters();
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        // Drops the reference from new; the sprite holds its own from here on.
        texture->release();
        sprite->setContentSize(ge::Size(32, 32));
        return sprite;
    }
};

TEST_F(SignalTest, BandsStartUndistortedAndDriftATenthAFrameTowardTheirTargets) {
    GameRandom::seed(0);
    Signal* signal = Signal::create(quarters());
    ASSERT_NE(signal, nullptr);
    const float w = 32;
    const std::vector<ge::Vec2>& v = signal->getVertices();
    // 500 bands have 501 edges with two vertices each. Edge i has its left end at index 2i and its
    // right end at 2i + 1, the same layout as in the targets.
    ASSERT_EQ(v.size(), 1002u);
    for (int i = 0; i <= 500; ++i) {
        // Compared exactly, so the form of the product matters: i * 32 / 500 could round
        // differently from i * (32 / 500).
        const float y = i * (32.0f / 500);
        EXPECT_TRUE(v[2 * i].x == 0 && v[2 * i].y == y && v[2 * i + 1].x == w && v[2 * i + 1].y == y) << i;
    }

    // Each edge stretches one way only, by 20 to 200 points in steps of 20;
    // edge 0 (cos 0 = 1) always to the right.
    auto checkTargets = [w](const std::vector<float>& t) {
        // Targets hold x values only. With a width of 32, edge 0 must aim its right end at 52, 72
        // and so on up to 232.
        const float r0 = t[1] - w;
        EXPECT_EQ(t[0], 0.0f);
        EXPECT_TRUE(r0 >= 20 && r0 <= 200 && std::fmod(r0, 20.0f) == 0.0f) << r0;
        for (int i = 0; i <= 500; ++i) {
            const float left = t[2 * i];
            const float right = t[2 * i + 1];
            // An edge may move its left end outward or its right end, never both; one that stays
            // undistorted passes as well.
            EXPECT_TRUE((left <= 0 && right == w) || (left == 0 && right >= w)) << i;
            EXPECT_LE(std::max(-left, right - w), 200.0f) << i;
        }
    };
    checkTargets(signal->getTargets());

    // A tenth of the remaining way per update, never a jump; new targets on
    // every tenth update only.
    const std::vector<float> first = signal->getTargets();
    // A copy, because v refers to the signal's own vertices and changes with each update.
    std::vector<ge::Vec2> before = v;
    for (int frame = 1; frame <= 20; ++frame) {
        // Copied before the update, since every tenth one replaces the targets: that update's
        // movement is still measured against the old ones.
        const std::vector<float> targets = signal->getTargets();
        signal->update(1.0f / 60);
        for (size_t k = 0; k < v.size(); ++k) {
            // For example, an end at 32 with its target at 132 goes to 42, then to 51, as the
            // steps shrink with the remaining distance.
            ASSERT_FLOAT_EQ(v[k].x, before[k].x + (targets[k] - before[k].x) / 10) << "frame " << frame << " vertex " << k;
            ASSERT_EQ(v[k].y, before[k].y);
        }
        before = v;
        const bool renewed = signal->getTargets() != targets;
        EXPECT_EQ(renewed, frame % 10 == 0) << "frame " << frame;
    }
    EXPECT_NE(signal->getTargets(), first);
    checkTargets(signal->getTargets());
}

TEST_F(SignalTest, AnUndistortedPictureCoversExactlyItsSizeInOneDrawCall) {
    ge::Scene* scene = runScene();
    Signal* signal = Signal::create(quarters());
    ASSERT_NE(signal, nullptr);
    signal->setPosition(32, 32);
    scene->addChild(signal);
    signal->unscheduleUpdate();  // no drift: the first frame as created
    renderer->clearDrawStats();
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 1002);

    // Centred on (32, 32), the picture covers pixels 16 to 47 each way. The cases take a point in
    // each quarter, two extreme corners, and the first pixel outside each side, at 15 and 48,
    // which must stay black.
    const struct {
        int x, y;
        RGBA colour;
    } cases[] = {{17, 17, {255, 0, 0, 255}},   {46, 17, {0, 255, 0, 255}},    {17, 46, {0, 0, 255, 255}},
                 {46, 46, {255, 255, 255, 255}}, {16, 16, {255, 0, 0, 255}}, {47, 47, {255, 255, 255, 255}},
                 {15, 32, {0, 0, 0, 255}},     {48, 32, {0, 0, 0, 255}},      {32, 15, {0, 0, 0, 255}},
                 {32, 48, {0, 0, 0, 255}}};
    for (const auto& c : cases) EXPECT_EQ(pixelAt(c.x, c.y), c.colour) << c.x << ", " << c.y;
}

class ConfettiTest : public ge::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScene();
        GameRandom::seed(0);
    }
    // Steps of 1/8 s, exact in binary.
    void advance(float seconds) {
        // The cast drops any part of a step, so pass multiples of 1/8: 2.5 gives 20 steps, but 0.3
        // would give only 2, or 0.25 s.
        for (int i = 0; i < static_cast<int>(seconds * 8); ++i) director->getScheduler()->update(0.125f);
    }
    ge::Scene* scene = nullptr;
};

TEST_F(ConfettiTest, RibbonRainsFromTheTopEdgeForEver) {
    Ribbon* ribbon = Ribbon::create("no-such-confetti.png", 10);
    ASSERT_NE(ribbon, nullptr) << "a missing picture leaves the confetti without texture";
    EXPECT_EQ(ribbon->getTexture(), nullptr);
    EXPECT_TRUE(ribbon->getPosition().x == 32 && ribbon->getPosition().y == 64) << "the middle of the window's top edge";
    scene->addChild(ribbon);
    advance(2.5f);
    EXPECT_GE(ribbon->getParticleCount(), 4) << "10 particles over their 5 s life: 2 a second";
    EXPECT_LE(ribbon->getParticleCount(), 5);
    // Long past the 5 s life, births and deaths balance at 2 x 5 = 10 particles; the lower bound
    // leaves room for one just died.
    advance(60.0f);
    EXPECT_GE(ribbon->getParticleCount(), 9) << "as many are born as die";
    EXPECT_LE(ribbon->getParticleCount(), 10);
    EXPECT_TRUE(ribbon->isActive());
    EXPECT_EQ(ribbon->getParent(), scene);
}

TEST_F(ConfettiTest, ExplodeRibbonBurstsForOneSecondAndRemovesItself) {
    ExplodeRibbon* burst = ExplodeRibbon::create("no-such-confetti.png", 35);
    ASSERT_NE(burst, nullptr);
    // The burst removes itself from the scene, which would otherwise drop its last reference; this
    // one keeps it valid for the checks after that.
    burst->retain();
    scene->addChild(burst);
    // One step of 0.125 s at 1000 a second would make 125 particles, so the limit of 35 is what is
    // reached.
    advance(0.125f);
    EXPECT_EQ(burst->getParticleCount(), 35) << "1000 a second fill it at once";
    advance(1.0f);
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->getParent(), scene) << "its pieces still fall";
    // Now 6.125 s in: emission stopped after 1 s, so even the last piece has outlived its 5 s.
    advance(5.0f);
    EXPECT_EQ(burst->getParent(), nullptr) << "gone once the last piece (at most 5 s old) died";
    burst->release();
}

}  // namespace
