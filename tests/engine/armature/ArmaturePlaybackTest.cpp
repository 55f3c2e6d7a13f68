// Playback worked out by hand: a bone's world transform after a chosen play
// time (played time, key-frame span, easing, the rest pose, the parent
// combination), the eased percent of every easing curve, the clock's edge
// cases, and the same playback from the JSON, XML and binary forms.
#include <gtest/gtest.h>

#include <cmath>

#include "armature/Armature.h"
#include "armature/Tween.h"
#include "engine/armature/ArmaturePlayTestSupport.h"

namespace armature::test {
namespace {

using Form = armature_gen::Form;

// The 2D part of a world transform: a, b, c, d, tx, ty.
struct Affine {
    float a, b, c, d, tx, ty;
};

void expectTransform(Bone* bone, const Affine& expected, const char* when) {
    ASSERT_NE(bone, nullptr) << when;
    const ge::Mat4 m = bone->getNodeToArmatureTransform();
    const float actual[] = {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
    const float wanted[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], wanted[i], 1e-4) << when << ", " << bone->getName() << " entry " << i;
}

// root rests at (10, 5); hand hangs off it at (20, 0) turned 0.5 rad
// clockwise. In "wave" root moves to (6, 3), turns 0.2 and stretches x by 0.5
// over frames 0-10; hand turns 0.4 over frames 0-20 with quad-in easing.
const char* const kArm = R"({"name": "arm", "version": 2.0,
  "bones": [{"name": "root", "x": 10, "y": 5},
            {"name": "hand", "parent": "root", "x": 20, "kX": 0.5, "kY": -0.5}],
  "movements": [
    {"name": "wave", "duration": 30, "to": 0, "loop": true, "bones": [
      {"name": "root", "frames": [{"at": 0, "display": -1},
                                  {"at": 10, "display": -1, "x": 6, "y": 3, "kX": 0.2, "kY": -0.2, "cX": 1.5},
                                  {"at": 30, "display": -1}]},
      {"name": "hand", "frames": [{"at": 0, "display": -1, "easing": 4},
                                  {"at": 20, "display": -1, "kX": 0.4, "kY": -0.4},
                                  {"at": 30, "display": -1}]}]},
    {"name": "pose", "duration": 20, "to": 10, "loop": false, "bones": [
      {"name": "root", "frames": [{"at": 0, "display": -1, "x": -4, "y": 2}, {"at": 20, "display": -1, "x": -4, "y": 2}]},
      {"name": "hand", "frames": [{"at": 0, "display": -1, "kX": -0.3, "kY": 0.3},
                                  {"at": 20, "display": -1, "kX": -0.3, "kY": 0.3}]}]}]})";

TEST_F(ArmaturePlayTest, WorldTransformsFollowTheKeyFramesTheRestPoseAndTheParent) {
    registerForm(kArm);
    Armature* armature = Armature::create("arm");
    armature->getAnimation()->playWithIndex(0);
    stepFrames(armature, 7);

    // Played time t = 7/30 x 29 = 6.7667. root: q = t/10 = 0.67667, tween
    // (4.06, 2.03), skew +-0.13533, scale x 1.33833; world = tween + rest,
    // scales + rest - 1: (14.06, 7.03). The matrix of a rotation by k with
    // scales (sx, sy): (sx cos k, -sx sin k, sy sin k, sy cos k).
    expectTransform(armature->getBone("root"), {1.3260962f, -0.1805687f, 0.1349206f, 0.9908564f, 14.06f, 7.03f},
                    "wave, frame 7");
    // hand: q = t/20 = 0.33833 eased quad-in to 0.11447, skew 0.5 + 0.04579;
    // combined with root: position (20 m0 + 14.06, 20 m1 + 7.03), scales
    // times root's (1.33833, 1), skews plus root's: 0.68112.
    expectTransform(armature->getBone("hand"), {1.0397074f, -0.8427008f, 0.6296644f, 0.7768673f, 40.5819233f, 3.4186252f},
                    "wave, frame 7");

    // A different movement blends from the current pose over its 10 frames,
    // eased out: after 5 frames sin(0.5 x pi/2) = 0.70711 of the way to its
    // first frame. root: x 4.06 -> -4 gives -1.63928, y 2.00879, skew
    // 0.03964, scale x 1.09910; hand: skew 0.04579 -> -0.3 gives -0.19873.
    armature->getAnimation()->play("pose");
    stepFrames(armature, 5);
    expectTransform(armature->getBone("root"), {1.0982322f, -0.0435548f, 0.0396278f, 0.9992145f, 8.3607193f, 7.0087868f},
                    "pose, transition frame 5");
    expectTransform(armature->getBone("hand"), {1.0358409f, -0.3674843f, 0.3343516f, 0.9424484f, 30.3253635f, 6.1376912f},
                    "pose, transition frame 5");
}

// One movement per curve: x goes from 0 to 1 over frames 0-10 with the first
// frame's easing. duration 11 with a tween duration of 10 makes the played
// time after k frames exactly k, so the span percent is k/10.
std::string easingDescription() {
    std::string text = R"({"name": "ease", "bones": [{"name": "b"}], "movements": [)";
    for (int type = -1; type <= 30; ++type) {
        if (type == 0) continue;
        text += std::string(type == -1 ? "" : ",") + R"({"name": "e)" + std::to_string(type) +
                R"(", "duration": 11, "tween_duration": 10, "to": 0, "loop": false, "bones": [{"name": "b", "frames": [
                {"at": 0, "display": -1, "easing": )" + std::to_string(type) +
                (type == -1 ? R"(, "easing_params": [0, 0, 0.25, 0.1, 0.25, 1, 1, 1])" : "") +
                R"(}, {"at": 10, "display": -1, "x": 1}]}]})";
    }
    // The clip's easing (cubic in) where the frame's own is linear.
    text += R"(, {"name": "clip", "duration": 11, "tween_duration": 10, "to": 0, "loop": false, "easing": 7,
                  "bones": [{"name": "b", "frames": [{"at": 0, "display": -1}, {"at": 10, "display": -1, "x": 1}]}]})";
    return text + "]}";
}

TEST_F(ArmaturePlayTest, EveryEasingCurveShapesTheSpan) {
    registerForm(easingDescription());
    Armature* armature = Armature::create("ease");
    Bone* bone = armature->getBone("b");
    ASSERT_NE(bone, nullptr);
    struct Row {
        int type;
        float at30, at70;  // the curve at 0.3 and 0.7
    };
    const Row rows[] = {
        {-1, 0.2601000f, 0.8029000f},   // custom cubic (0, 0.1, 1, 1)
        {1, 0.1089935f, 0.5460095f},    // sine in
        {2, 0.4539905f, 0.8910065f},    // sine out
        {3, 0.2061074f, 0.7938926f},    // sine in-out
        {4, 0.0900000f, 0.4900000f},    // quad in
        {5, 0.5100000f, 0.9100000f},    // quad out
        {6, 0.1800000f, 0.8200000f},    // quad in-out
        {7, 0.0270000f, 0.3430000f},    // cubic in
        {8, 0.6570000f, 0.9730000f},    // cubic out
        {9, 0.1080000f, 0.8920000f},    // cubic in-out
        {10, 0.0081000f, 0.2401000f},   // quart in
        {11, 0.7599000f, 0.9919000f},   // quart out
        {12, 0.0648000f, 0.9352000f},   // quart in-out
        {13, 0.0024300f, 0.1680700f},   // quint in
        {14, 0.8319300f, 0.9975700f},   // quint out
        {15, 0.0388800f, 0.9611200f},   // quint in-out
        {16, 0.0068125f, 0.1240000f},   // expo in (2^(10(t-1)) - 0.001)
        {17, 0.8750000f, 0.9921875f},   // expo out
        {18, 0.0312500f, 0.9687500f},   // expo in-out
        {19, 0.0460608f, 0.2858572f},   // circ in
        {20, 0.7141428f, 0.9539392f},   // circ out
        {21, 0.1000000f, 0.9000000f},   // circ in-out
        {22, -0.0039062f, 0.1250000f},  // elastic in, period 0.3
        {23, 0.8750000f, 1.0039062f},   // elastic out
        {24, -0.0156250f, 1.0156250f},  // elastic in-out
        {25, -0.0801995f, 0.0928677f},  // back in
        {26, 0.9071323f, 1.0801995f},   // back out
        {27, -0.0788335f, 1.0788335f},  // back in-out
        {28, 0.0693750f, 0.3193750f},   // bounce in
        {29, 0.6806250f, 0.9306250f},   // bounce out
        {30, 0.0450000f, 0.9550000f},   // bounce in-out
    };
    for (const Row& row : rows) {
        const std::string movement = "e" + std::to_string(row.type);
        armature->getAnimation()->play(movement);
        stepFrames(armature, 3);
        EXPECT_NEAR(bone->getTweenData()->x, row.at30, 1e-4) << movement << " at 0.3";
        stepFrames(armature, 4);
        EXPECT_NEAR(bone->getTweenData()->x, row.at70, 1e-4) << movement << " at 0.7";
    }
    armature->getAnimation()->play("clip");
    stepFrames(armature, 7);
    EXPECT_NEAR(bone->getTweenData()->x, 0.343f, 1e-4) << "the clip's easing";
}

TEST_F(ArmaturePlayTest, ClockEdgeCases) {
    registerForm(R"({"name": "clock", "bones": [{"name": "b"}], "movements": [
        {"name": "long", "duration": 31, "tween_duration": 30, "to": 0, "loop": false, "scale": 0.5, "bones": [{"name": "b", "frames": [
            {"at": 0, "display": -1}, {"at": 31, "display": -1, "x": 31}]}]},
        {"name": "still", "duration": 0, "to": 0, "bones": [{"name": "b", "frames": [{"at": 0, "display": -1, "x": 7}]}]}]})");
    Armature* armature = Armature::create("clock");
    ArmatureAnimation* animation = armature->getAnimation();
    EventLog events;
    events.listen(armature);
    Bone* bone = armature->getBone("b");

    animation->setSpeedScale(2.0f);
    animation->play("long");
    EXPECT_FLOAT_EQ(animation->getProcessScale(), 1.0f) << "speed 2 x movement scale 0.5";
    EXPECT_FLOAT_EQ(bone->getTween()->getProcessScale(), 1.0f);

    stepFrames(armature, 15);
    const float x = bone->getTweenData()->x;
    armature->update(1.5f);
    EXPECT_EQ(bone->getTweenData()->x, x) << "a step over a second is dropped";
    // Half of the 30 frames of the main phase: 0.5 x (31 - 1).
    EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f);
    EXPECT_EQ(animation->getCurrentFrameIndex(), 15);

    events.take();
    animation->play("still");
    EXPECT_EQ(bone->getTweenData()->x, 7.0f) << "a single frame shows at once";
    const float percent = animation->getCurrentPercent();
    stepFrames(armature, 30);
    EXPECT_EQ(animation->getCurrentPercent(), percent) << "a single frame's clock never runs";
    EXPECT_EQ(bone->getTweenData()->x, 7.0f);
    EXPECT_TRUE(events.take().empty()) << "and raises no events";
}

// A step that holds its start, a linear span, and a last key frame before
// the movement's end. The played time after k frames is k x 19/20.
TEST_F(ArmaturePlayTest, StepsHoldAndTheLastFrameHolds) {
    registerForm(R"({"name": "steps", "bones": [{"name": "b"}], "movements": [
        {"name": "m", "duration": 20, "to": 0, "loop": false, "bones": [{"name": "b", "frames": [
            {"at": 0, "display": -1, "tween": false}, {"at": 10, "display": -1, "x": 10},
            {"at": 15, "display": -1, "x": 20}]}]}]})");
    Armature* armature = Armature::create("steps");
    armature->getAnimation()->play("m");
    struct Row {
        int frame;
        float x;
    };
    const Row rows[] = {
        {5, 0.0f},    // t 4.75: the step holds frame 0
        {12, 12.8f},  // t 11.4: 10 + 1.4/5 x 10
        // t 15.2, the first step past the last frame: the span runs from the
        // last frame back to the first, (15.2 - 15) / (0 - 15) of the way.
        {16, 20.266667f},
        {17, 20.0f},  // from then on the last frame holds
    };
    int played = 0;
    for (const Row& row : rows) {
        stepFrames(armature, row.frame - played);
        played = row.frame;
        EXPECT_NEAR(armature->getBone("b")->getTweenData()->x, row.x, 1e-4) << "frame " << row.frame;
    }
}

// Three bones in a chain, without rest poses or skins (what the XML form
// keeps), key frames at the same times on every track and at the movements'
// ends.
const char* const kTrio = R"({"name": "trio", "version": 2.0,
  "bones": [{"name": "base"}, {"name": "upper", "parent": "base"}, {"name": "tip", "parent": "upper"}],
  "movements": [
    {"name": "sway", "duration": 24, "to": 0, "loop": true, "bones": [
      {"name": "base", "frames": [{"at": 0, "display": -1, "easing": 1},
                                  {"at": 12, "display": -1, "x": 10, "y": -4, "kX": 0.3, "kY": -0.3, "easing": 4},
                                  {"at": 24, "display": -1}]},
      {"name": "upper", "frames": [{"at": 0, "display": -1, "x": 15, "kX": 0.2, "kY": -0.2, "easing": 7},
                                   {"at": 12, "display": -1, "x": 15, "y": 3, "kX": -0.4, "kY": 0.4},
                                   {"at": 24, "display": -1, "x": 15, "kX": 0.2, "kY": -0.2}]},
      {"name": "tip", "frames": [{"at": 0, "display": -1, "x": 8, "y": 2},
                                 {"at": 12, "display": -1, "x": 9, "y": 1, "kX": 0.5, "kY": -0.5, "cX": 1.3, "cY": 0.8},
                                 {"at": 24, "display": -1, "x": 8, "y": 2}]}]},
    {"name": "reach", "duration": 18, "to": 6, "loop": false, "bones": [
      {"name": "base", "frames": [{"at": 0, "display": -1, "x": -5}, {"at": 18, "display": -1, "x": 5, "y": 5}]},
      {"name": "upper", "frames": [{"at": 0, "display": -1, "x": 12, "kX": 0.6, "kY": -0.6},
                                   {"at": 18, "display": -1, "x": 12, "kX": 0.1, "kY": -0.1}]},
      {"name": "tip", "frames": [{"at": 0, "display": -1, "x": 8}, {"at": 18, "display": -1, "x": 10, "cX": 0.5}]}]}]})";

// Every bone's world transform after each frame: 40 frames of the first
// movement, then 30 of the second (with its transition).
std::vector<Affine> playTrio() {
    std::vector<Affine> out;
    Armature* armature = Armature::create("trio");
    armature->getAnimation()->playWithIndex(0);
    for (int frame = 0; frame < 70; ++frame) {
        if (frame == 40) armature->getAnimation()->play("reach");
        armature->update(kFrame);
        for (const char* name : {"base", "upper", "tip"}) {
            const ge::Mat4 m = armature->getBone(name)->getNodeToArmatureTransform();
            out.push_back({m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]});
        }
    }
    return out;
}

TEST_F(ArmaturePlayTest, AllFileFormsPlayAlike) {
    registerForm(kTrio, Form::EXPORT_JSON);
    const std::vector<Affine> reference = playTrio();
    for (Form form : {Form::XML, Form::BINARY, Form::BINARY_COMPRESSED}) {
        ArmatureDataManager::destroyInstance();
        registerForm(kTrio, form);
        const std::vector<Affine> played = playTrio();
        ASSERT_EQ(played.size(), reference.size());
        int reported = 0;
        for (size_t i = 0; i < played.size() && reported < 5; ++i) {
            const float* a = &played[i].a;
            const float* b = &reference[i].a;
            for (int k = 0; k < 6; ++k) {
                if (std::fabs(a[k] - b[k]) > 1e-4f) {
                    ADD_FAILURE() << armature_gen::fileName("trio", form) << ": frame " << i / 3 << ", bone " << i % 3
                                  << ", entry " << k << ": " << a[k] << " against " << b[k];
                    ++reported;
                }
            }
        }
    }
}

}  // namespace
}  // namespace armature::test
