// The data records' own operations and the transform conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "armature/AnimationData.h"
#include "armature/DisplayData.h"
#include "armature/FrameData.h"
#include "armature/TransformHelper.h"
#include "base/RefPtr.h"

namespace armature::test {
namespace {

using ge::RefPtr;

// Gives the test the only reference. A new record starts with a count of 1 and the RefPtr makes it
// 2, so release() brings it back to 1. The release must come after the RefPtr has taken hold, or
// the record would be destroyed first.
template <class T>
RefPtr<T> make() {
    T* record = new T();
    RefPtr<T> held(record);
    record->release();
    return held;
}

// The result is the second sample minus the first. The limit brings a skew change beyond pi back
// by one turn, and then the whole turns of the second sample are added to skewX and taken from
// skewY. With 4, limited, and one turn, 4 - 2 pi becomes 4 again for skewX and 4 - 4 pi for skewY.
TEST(BaseDataTest, SubtractGivesTheChangeBetweenTwoSamples) {
    struct Case {
        const char* name;
        float fromSkew, toSkew;
        float toTweenRotate;
        bool limit;
        float skewX, skewY;
    };
    const float twoPi = 6.2831855f;
    const Case cases[] = {
        {"plain", 0.5f, 1.5f, 0, false, 1.0f, 1.0f},
        {"beyond pi without limit", 0.0f, 4.0f, 0, false, 4.0f, 4.0f},
        {"beyond pi, limited", 0.0f, 4.0f, 0, true, 4.0f - twoPi, 4.0f - twoPi},
        {"below -pi, limited", 0.0f, -4.0f, 0, true, -4.0f + twoPi, -4.0f + twoPi},
        {"a whole turn, after limiting", 0.0f, 4.0f, 1, true, 4.0f, 4.0f - 2 * twoPi},
        {"two turns back", 0.0f, 1.0f, -2, false, static_cast<float>(1.0 - 4 * M_PI),
         static_cast<float>(1.0 + 4 * M_PI)},
    };
    for (const Case& c : cases) {
        auto from = make<BaseData>(), to = make<BaseData>(), change = make<BaseData>();
        from->skewX = from->skewY = c.fromSkew;
        to->skewX = to->skewY = c.toSkew;
        to->tweenRotate = c.toTweenRotate;
        from->x = 1;
        to->x = 4;
        to->scaleY = 3;
        // Set beforehand to show that subtract() leaves the z order of its result alone.
        change->zOrder = 7;
        change->subtract(from.get(), to.get(), c.limit);
        EXPECT_NEAR(change->skewX, c.skewX, 1e-5) << c.name;
        EXPECT_NEAR(change->skewY, c.skewY, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(change->x, 3) << c.name;
        // Scales are subtracted, not divided, so two equal scales give 0 and 1 to 3 gives 2.
        EXPECT_FLOAT_EQ(change->scaleX, 0) << c.name;
        EXPECT_FLOAT_EQ(change->scaleY, 2) << c.name;
        EXPECT_EQ(change->zOrder, 7) << c.name;
    }
}

// One of the three records using colour is enough, the result itself included, and the result is
// then marked as using it. Otherwise the channels are set to 0, so that adding the change alters
// nothing. Alpha starts at 255, hence 100 - 255 = -155.
TEST(BaseDataTest, SubtractDifferencesColourWhenAnySampleUsesIt) {
    struct Case {
        bool self, from, to;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{false, false, true}}) {
        auto from = make<BaseData>(), to = make<BaseData>(), change = make<BaseData>();
        change->useColorInfo = c.self;
        from->useColorInfo = c.from;
        to->useColorInfo = c.to;
        from->r = 200;
        to->r = 50;
        to->a = 100;
        change->subtract(from.get(), to.get(), false);
        const bool colour = c.self || c.from || c.to;
        EXPECT_EQ(change->useColorInfo, colour);
        EXPECT_EQ(change->r, colour ? -150 : 0);
        EXPECT_EQ(change->a, colour ? -155 : 0);
        EXPECT_EQ(change->g, 0);
    }
}

TEST(BaseDataTest, ColourChannelsKeepTheirLowByte) {
    auto data = make<BaseData>();
    // The record's channels are wider than a byte, as differences can be negative. On the way to a
    // colour only the low byte is kept: 300 - 256 = 44, and -1 becomes 255.
    data->r = 300;
    data->g = -1;
    data->b = 7;
    data->a = 255;
    EXPECT_EQ(data->getColor(), ge::Color4B(44, 255, 7, 255));
    data->setColor(ge::Color4B(1, 2, 3, 4));
    EXPECT_EQ(data->r, 1);
    EXPECT_EQ(data->a, 4);
}

TEST(FrameDataTest, CopyTakesTimingAndEasingButNotTheIndexOrNames) {
    auto source = make<FrameData>();
    source->x = 5;
    source->frameIndex = 9;
    source->duration = 4;
    source->displayIndex = 2;
    source->tweenEasing = -1;
    const float params[] = {1, 2, 3};
    source->setEasingParams(params, 3);
    source->blendFunc = ge::BlendFunc::ADDITIVE;
    source->isTween = false;
    source->eventName = "e";
    source->movementName = "m";

    auto copy = make<FrameData>();
    copy->copy(source.get());
    EXPECT_FLOAT_EQ(copy->x, 5);
    // The index and the names stay at their defaults, so a caller that needs them has to set them
    // after copy().
    EXPECT_EQ(copy->frameIndex, 0);
    EXPECT_EQ(copy->duration, 4);
    EXPECT_EQ(copy->displayIndex, 2);
    EXPECT_EQ(copy->tweenEasing, -1);
    ASSERT_EQ(copy->easingParamCount, 3);
    // The copy has an array of its own; sharing one would tie it to the life of the source.
    EXPECT_NE(copy->easingParams, source->easingParams);
    EXPECT_FLOAT_EQ(copy->easingParams[2], 3);
    EXPECT_EQ(copy->blendFunc, ge::BlendFunc::ADDITIVE);
    EXPECT_FALSE(copy->isTween);
    EXPECT_EQ(copy->eventName, "");
    EXPECT_EQ(copy->movementName, "");

    // A source whose count is 0 leaves the copy without parameters, even
    // when the source still holds an array.
    source->easingParamCount = 0;
    // The three parameters from the first copy must go as well, or the count and the array would
    // no longer agree.
    copy->copy(source.get());
    EXPECT_EQ(copy->easingParams, nullptr);
    EXPECT_EQ(copy->easingParamCount, 0);
    // Makes the count fit the array again before the source is used or destroyed.
    source->easingParamCount = 3;

    // From a plain sample only the sample's fields come over.
    auto plain = make<BaseData>();
    plain->y = 8;
    // copy() looks at what its source really is: a plain sample has no timing to give, so the
    // duration of 4 from before stays.
    copy->copy(plain.get());
    EXPECT_FLOAT_EQ(copy->y, 8);
    EXPECT_EQ(copy->duration, 4);
}

TEST(DisplayDataTest, SpriteCopyTakesTheSkinOnlyFromASprite) {
    auto sprite = make<SpriteDisplayData>();
    sprite->displayName = "a.png";
    sprite->skinData.x = 3;
    auto copy = make<SpriteDisplayData>();
    copy->copy(sprite.get());
    EXPECT_EQ(copy->displayName, "a.png");
    EXPECT_FLOAT_EQ(copy->skinData.x, 3);

    auto nested = make<ArmatureDisplayData>();
    nested->displayName = "inner";
    // The type and name are taken from any display, but the skin only from a sprite, so the 3 left
    // by the first copy remains. The object is now a sprite record whose type says armature, so
    // the type alone does not tell which class it is.
    copy->copy(nested.get());
    EXPECT_EQ(copy->displayType, static_cast<int>(DisplayType::ARMATURE));
    EXPECT_EQ(copy->displayName, "inner");
    EXPECT_FLOAT_EQ(copy->skinData.x, 3);
}

// The map has one entry per name while the list of names grows with each call. Indices 0 and 1
// both give "walk", and both therefore lead to the second movement.
TEST(AnimationDataTest, AddingAMovementTwiceKeepsTheSecondUnderBothIndices) {
    auto animation = make<AnimationData>();
    auto first = make<MovementData>(), second = make<MovementData>();
    first->name = second->name = "walk";
    animation->addMovement(first.get());
    animation->addMovement(second.get());
    EXPECT_EQ(animation->getMovement("walk"), second.get());
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "walk"}));
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the replaced movement is released";
}

// skewY turns the x axis and skewX the y axis, so a plain rotation has opposite skews, as in the
// second case. A scale of -1 gives the same matrix as a turn by pi, so the way back is only unique
// for positive scales and angles within pi, which all cases keep to.
TEST(TransformHelperTest, RecordAndMatrixConvertBothWays) {
    struct Case {
        float skewX, skewY, scaleX, scaleY;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{0.5f, -0.5f, 2, 3}, Case{0.3f, 0.1f, 1.5f, 0.5f},
                          Case{-1.2f, 2.5f, 0.25f, 4}}) {
        auto node = make<BaseData>();
        node->x = 3;
        node->y = -4;
        node->skewX = c.skewX;
        node->skewY = c.skewY;
        node->scaleX = c.scaleX;
        node->scaleY = c.scaleY;
        ge::AffineTransform affine;
        TransformHelper::nodeToMatrix(*node, affine);
        EXPECT_NEAR(affine.a, c.scaleX * std::cos(c.skewY), 1e-6);
        EXPECT_NEAR(affine.b, c.scaleX * std::sin(c.skewY), 1e-6);
        EXPECT_NEAR(affine.c, c.scaleY * std::sin(c.skewX), 1e-6);
        EXPECT_NEAR(affine.d, c.scaleY * std::cos(c.skewX), 1e-6);
        ge::Mat4 matrix;
        TransformHelper::nodeToMatrix(*node, matrix);
        // The 2D values sit in a column-major matrix: a at 0, c at 4 and the y offset at 13.
        // Element 10 is the z scale, which must stay 1.
        EXPECT_FLOAT_EQ(matrix.m[0], affine.a);
        EXPECT_FLOAT_EQ(matrix.m[4], affine.c);
        EXPECT_FLOAT_EQ(matrix.m[13], -4);
        EXPECT_FLOAT_EQ(matrix.m[10], 1);

        auto back = make<BaseData>();
        TransformHelper::matrixToNode(matrix, *back);
        EXPECT_NEAR(back->skewX, c.skewX, 1e-5);
        EXPECT_NEAR(back->skewY, c.skewY, 1e-5);
        EXPECT_NEAR(back->scaleX, c.scaleX, 1e-5);
        EXPECT_NEAR(back->scaleY, c.scaleY, 1e-5);
        EXPECT_FLOAT_EQ(back->x, 3);
        EXPECT_FLOAT_EQ(back->y, -4);
    }
}

TEST(TransformHelperTest, TransformFromParentUndoesTheParent) {
    auto parent = make<BaseData>(), local = make<BaseData>(), world = make<BaseData>();
    parent->x = 10;
    parent->y = 5;
    parent->skewX = 0.4f;
    parent->skewY = 0.2f;
    local->x = 3;
    local->y = -2;
    local->skewX = 0.3f;
    local->skewY = 0.3f;
    local->scaleX = 2;
    ge::AffineTransform l, p;
    TransformHelper::nodeToMatrix(*local, l);
    TransformHelper::nodeToMatrix(*parent, p);
    // The order matters: the local transform is applied first and the parent's second. Swapped,
    // the result would not be the one that transformFromParent() undoes.
    TransformHelper::matrixToNode(ge::AffineTransformConcat(l, p), *world);
    // Works in place: world goes in relative to the parent's surroundings and comes out relative
    // to the parent, so it must equal local again.
    TransformHelper::transformFromParent(*world, *parent);
    EXPECT_NEAR(world->x, 3, 1e-4);
    EXPECT_NEAR(world->y, -2, 1e-4);
    EXPECT_NEAR(world->skewX, 0.3f, 1e-5);
    EXPECT_NEAR(world->skewY, 0.3f, 1e-5);
    EXPECT_NEAR(world->scaleX, 2, 1e-5);
    EXPECT_NEAR(world->scaleY, 1, 1e-5);
}

// The fields are added one by one, without any matrix, so a scale of 1 and one of 2 make 3 and not
// 2. nodeSub() is the exact opposite and brings the scale back to 1. The z order of 4 is not
// carried over.
TEST(TransformHelperTest, ConcatAndSubAddAndTakeTheTransform) {
    auto target = make<BaseData>(), source = make<BaseData>();
    source->x = 1;
    source->skewY = 0.5f;
    source->scaleX = 2;
    source->zOrder = 4;
    TransformHelper::nodeConcat(*target, *source);
    EXPECT_FLOAT_EQ(target->x, 1);
    EXPECT_FLOAT_EQ(target->skewY, 0.5f);
    EXPECT_FLOAT_EQ(target->scaleX, 3);
    EXPECT_EQ(target->zOrder, 0);
    TransformHelper::nodeSub(*target, *source);
    EXPECT_FLOAT_EQ(target->x, 0);
    EXPECT_FLOAT_EQ(target->scaleX, 1);
}

}  // namespace
}  // namespace armature::test
