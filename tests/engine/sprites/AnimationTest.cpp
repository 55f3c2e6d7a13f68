// Animations, their cache and the frame action that plays them on a sprite.
#include <gtest/gtest.h>

#include <cmath>

#include "sprites/Animate.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "sprites/Animation.h"
#include "sprites/AnimationCache.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "SpriteTestSupport.h"

namespace ge::test {
namespace {

// Builds animations over a 64 x 8 strip of eight 8-pixel frames and checks their durations,
// cloning and caching, then drives Animate by hand with startWithTarget and update and reads back
// which frame the sprite shows. The texture made in SetUp is shared by the frame helpers, so they
// work only once SetUp has passed. The time given to update is a fraction of the whole action, all
// loops included, so no test waits for a clock.
class AnimationTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so this check keeps
        // the texture from being made on a fixture that is not ready.
        if (HasFatalFailure()) return;
        texture = makeSolid("strip", 64, 8, RGBA{255, 255, 255, 255});
    }

    // Frame i covers the 8 x 8 square at x = 8i.
    SpriteFrame* frame(int i) { return SpriteFrame::createWithTexture(texture, Rect(8.0f * i, 0, 8, 8)); }

    // Unit i goes with strip frame i, so shownFrame gives the index into units too; more than
    // eight units would run off the strip. infos may be shorter than units, and the frames past
    // its end get an empty ValueMap.
    Animation* animationOfUnits(const std::vector<float>& units, float delayPerUnit, uint32_t loops = 1,
                                const std::vector<ValueMap>& infos = {}) {
        Vector<AnimationFrame*> frames;
        for (size_t i = 0; i < units.size(); ++i) {
            frames.pushBack(AnimationFrame::create(frame(static_cast<int>(i)), units[i],
                                                   i < infos.size() ? infos[i] : ValueMap()));
        }
        return Animation::create(frames, delayPerUnit, loops);
    }

    // Which frame the sprite shows: its rect's x / 8.
    static int shownFrame(Sprite* sprite) { return static_cast<int>(sprite->getTextureRect().origin.x / 8); }

    Texture2D* texture = nullptr;
};

TEST_F(AnimationTest, DurationsAndCounts) {
    Vector<SpriteFrame*> frames;
    // The strip has eight frames, so the twelve show 0 to 7 and then 0 to 3 again.
    for (int i = 0; i < 12; ++i) frames.pushBack(frame(i % 8));
    Animation* even = Animation::createWithSpriteFrames(frames, 1.0f / 24);
    EXPECT_FLOAT_EQ(even->getTotalDelayUnits(), 12);
    // Twelve units of 1/24 s.
    EXPECT_FLOAT_EQ(even->getDuration(), 0.5f);
    EXPECT_EQ(even->getFrames().size(), 12);

    Animation* uneven = animationOfUnits({1, 2, 1}, 0.1f, 3);
    // Four units of 0.1 s: an Animation's duration is that of one pass, without its three loops.
    // Animate is what multiplies by the loops.
    EXPECT_FLOAT_EQ(uneven->getDuration(), 0.4f);
    EXPECT_EQ(uneven->getLoops(), 3u);
}

TEST_F(AnimationTest, ClonesShareOrCopyAsExpected) {
    Animation* animation = animationOfUnits({1, 2}, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    ASSERT_NE(copy, animation);
    // The same pointer: a cloned animation has its own settings but shares the frame objects.
    EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 2u);

    AnimationFrame* original = animation->getFrames().at(1);
    AnimationFrame* frameCopy = original->clone();
    // A cloned frame goes deeper than a cloned animation: it gets a sprite frame of its own, equal
    // in rect.
    ASSERT_NE(frameCopy->getSpriteFrame(), original->getSpriteFrame());
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(original->getSpriteFrame()->getRect()));
    EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 2);
}

TEST_F(AnimationTest, CacheFindsOnlyWhatWasAdded) {
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    Animation* walk = animationOfUnits({1, 1, 1}, 0.1f);
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);

    Sprite* sprite = Sprite::createWithSpriteFrame(frame(0));
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_EQ(shownFrame(sprite), 2);
    // Index 3 is one past the last of the three frames, and "run" was never added; both calls must
    // leave the sprite on frame 2.
    sprite->setDisplayFrameWithAnimationName("walk", 3);
    sprite->setDisplayFrameWithAnimationName("run", 1);
    EXPECT_EQ(shownFrame(sprite), 2);

    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
}

TEST_F(AnimationTest, SplitTimesFollowTheDelayUnits) {
    Animate* animate = Animate::create(animationOfUnits({1, 1, 2, 1}, 0.1f));
    // The units before each frame over the total of five: 0/5, 1/5, 2/5 and 4/5.
    const std::vector<float> expected = {0.0f, 0.2f, 0.4f, 0.8f};
    ASSERT_EQ(animate->getSplitTimes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(animate->getSplitTimes()[i], expected[i]);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
}

TEST_F(AnimationTest, ZeroDelaysGiveNoNaN) {
    struct Case {
        std::vector<float> units;
        float delayPerUnit;
        std::vector<float> splits;
    };
    // Units that add up to zero would make each split 0 / 0, so the splits must be 0. With only
    // the delay at zero the units still divide the action: 0/4, 1/4 and 2/4.
    const Case cases[] = {
        {{0, 0, 0}, 0.1f, {0, 0, 0}},
        {{1, 1, 2}, 0.0f, {0, 0.25f, 0.5f}},
        {{0, 0}, 0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        Animate* animate = Animate::create(animationOfUnits(c.units, c.delayPerUnit));
        ASSERT_EQ(animate->getSplitTimes().size(), c.splits.size());
        for (size_t i = 0; i < c.splits.size(); ++i) {
            EXPECT_FALSE(std::isnan(animate->getSplitTimes()[i]));
            EXPECT_FLOAT_EQ(animate->getSplitTimes()[i], c.splits[i]);
        }
        // It still plays: the last frame shows at the end.
        Sprite* sprite = Sprite::createWithSpriteFrame(frame(7));
        // The sprite starts on frame 7, on which no case ends, so the check below fails if update
        // changes nothing.
        animate->startWithTarget(sprite);
        animate->update(1.0f);
        EXPECT_EQ(shownFrame(sprite), static_cast<int>(c.units.size()) - 1);
    }
}

TEST_F(AnimationTest, SteppingShowsFramesByTheirSplitTimesOverLoops) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frame(7));
    Animate* animate = Animate::create(animationOfUnits({1, 1, 2, 1}, 0.1f, 2));
    // Five units of 0.1 s, twice.
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    animate->startWithTarget(sprite);
    const struct {
        float t;
        int frame;
    } steps[] = {
        // Each loop is half the action; t = 0.12 is 0.24 of the first loop.
        {0.0f, 0}, {0.09f, 0}, {0.12f, 1}, {0.25f, 2}, {0.45f, 3},  // first loop
        {0.5f, 0}, {0.65f, 1}, {0.72f, 2}, {0.95f, 3}, {1.0f, 3},   // second loop
    };
    // One action takes the steps in rising order, so at 0.5 it must go from frame 3 back to frame
    // 0. In the second loop t = 0.65 is 0.3 of the loop, between the splits 0.2 and 0.4, hence
    // frame 1. The end, t = 1, stays on the last frame and does not wrap round.
    for (const auto& step : steps) {
        animate->update(step.t);
        EXPECT_EQ(shownFrame(sprite), step.frame) << "t = " << step.t;
    }
}

TEST_F(AnimationTest, RestoreFlagShowsTheOriginalFrameAtStop) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frame(6));
    Animation* animation = animationOfUnits({1, 1}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    // Two equal units split at 0 and 0.5, so 0.7 is in frame 1.
    animate->update(0.7f);
    EXPECT_EQ(shownFrame(sprite), 1);
    animate->stop();
    // The original is what the sprite showed when the action started, a frame that is not in the
    // animation.
    EXPECT_EQ(shownFrame(sprite), 6);
}

TEST_F(AnimationTest, ReverseAndCloneKeepTheAnimation) {
    Animate* animate = Animate::create(animationOfUnits({1, 3}, 0.1f, 2));
    Animate* reversed = animate->reverse();
    ASSERT_EQ(reversed->getAnimation()->getFrames().size(), 2);
    EXPECT_FLOAT_EQ(reversed->getAnimation()->getFrames().at(0)->getDelayUnits(), 3);
    // Reversed, the units are 3 and 1, so the second frame starts at 3/4; unreversed it would be
    // 1/4.
    EXPECT_FLOAT_EQ(reversed->getSplitTimes()[1], 0.75f);
    EXPECT_FLOAT_EQ(reversed->getDuration(), animate->getDuration());

    Animate* copy = animate->clone();
    // Cloning the action clones its animation too, but the frames are still shared.
    EXPECT_NE(copy->getAnimation(), animate->getAnimation());
    EXPECT_EQ(copy->getAnimation()->getFrames().at(1), animate->getAnimation()->getFrames().at(1));
}

TEST_F(AnimationTest, FramesWithUserInfoAreAnnounced) {
    runScene();
    Sprite* sprite = Sprite::createWithSpriteFrame(frame(0));
    ValueMap info{{"sound", Value("step")}};
    Animate* animate = Animate::create(animationOfUnits({1, 1, 1}, 0.1f, 1, {ValueMap(), info, info}));
    std::vector<std::string> heard;
    auto* listener = EventListenerCustom::create(Animate::FRAME_DISPLAYED_EVENT, [&](EventCustom* event) {
        auto* data = static_cast<Animate::AnimationFrameDisplayedEventData*>(event->getUserData());
        EXPECT_EQ(data->target, sprite);
        heard.push_back(data->userInfo->at("sound").asString());
    });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    animate->startWithTarget(sprite);
    // The second frame starts at 1/3, so only the first, whose info is empty, has been shown: no
    // event.
    animate->update(0.1f);
    EXPECT_TRUE(heard.empty());
    animate->update(1.0f);  // passes two frames in one step: both are announced
    EXPECT_EQ(heard.size(), 2u);
    // The callback holds references to locals of this test, so it must not stay registered after
    // they are gone.
    director->getEventDispatcher()->removeEventListener(listener);
}

}  // namespace
}  // namespace ge::test
