// The JSON reader's own rules: lenient values, data versions, content scale,
// display kinds, and the mends for unsorted frames and custom easing.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "actions/TweenFunction.h"
#include "engine/armature/ArmatureTestSupport.h"

namespace armature::test {
namespace {

using JsonReaderTest = ArmatureReaderTest;

// One movement "m" of animation "a" whose track for bone "b" has these frames.
std::string trackDocument(const std::string& version, const std::string& frames) {
    // The version is pasted in unquoted, so "0.2" becomes a JSON number, and frames is a
    // comma-separated run of objects without the brackets. The version decides how the frames are
    // read: by running durations or by their own indices.
    return R"({"armature_data": [{"name": "a", "version": )" + version +
           R"(, "bone_data": [{"name": "b"}]}],
               "animation_data": [{"name": "a", "mov_data": [{"name": "m", "dr": 10,
                 "mov_bone_data": [{"name": "b", "frame_data": [)" + frames + "]}]}]}]}";
}

// A value of the wrong type is not converted, even where its text would parse: "10" for a duration
// gives 0. Reading carries on past it, so the neighbouring values and records still arrive.
TEST_F(JsonReaderTest, MistypedValuesReadAsTheirDefaults) {
    readJson(R"({"armature_data": [{"name": 5, "version": "2.0", "bone_data": {"name": "x"}}],
                 "animation_data": [{"name": "a", "mov_data": [
                   {"name": "m", "lp": 1, "dr": "10", "to": 2.9, "twE": null, "sc": "fast",
                    "mov_bone_data": [{"name": "b", "dl": [1], "frame_data": [
                      {"x": "3", "y": true, "dI": "2", "twE": {}, "tweenFrame": "false", "evt": 7, "twEP": "0.5"}]}]},
                   {"name": "n", "lp": true, "frame_data": 4}]}],
                 "texture_data": [{"name": "t", "width": "40", "contour_data": [{"vertex": [5, {"x": "1", "y": 2}]}]}]})");
    // A name that is no string is left empty; "bone_data" that is no array
    // holds no bones.
    ArmatureData* armature = armatureNamed("");
    ASSERT_NE(armature, nullptr);
    // The version is the string "2.0", so the default 0.1 applies, and with it the rules for old
    // data.
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    EXPECT_TRUE(armature->boneDataMap.empty());

    MovementData* m = animationNamed("a")->getMovement("m");
    ASSERT_NE(m, nullptr);
    // A missing "lp" loops, as the field tables in ReaderFieldsTest show, but a present one of the
    // wrong type does not.
    EXPECT_FALSE(m->loop) << "only the literal true loops";
    EXPECT_EQ(m->duration, 0);
    // The fraction is cut off: 2.9 becomes 2.
    EXPECT_EQ(m->durationTo, 2) << "numbers convert to int";
    EXPECT_EQ(m->tweenEasing, 0);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_TRUE(animationNamed("a")->getMovement("n")->loop);

    MovementBoneData* t = m->getMovementBoneData("b");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->delay, 0.0f);
    FrameData* f = t->getFrameData(0);
    EXPECT_FLOAT_EQ(f->x, 0.0f);
    EXPECT_FLOAT_EQ(f->y, 0.0f);
    EXPECT_EQ(f->displayIndex, 0);
    EXPECT_EQ(f->tweenEasing, 0);
    // The value here is the string "false"; a missing key would read as true instead.
    EXPECT_FALSE(f->isTween) << "anything but the literal true is false";
    EXPECT_EQ(f->eventName, "");
    EXPECT_EQ(f->easingParamCount, 0);

    TextureData* texture = textureNamed("t");
    EXPECT_FLOAT_EQ(texture->width, 0.0f);
    // Vertices are read from the last: a vertex that is no object reads (0, 0).
    const auto& vertices = texture->contourDataList.at(0)->vertexList;
    ASSERT_EQ(vertices.size(), 2u);
    // The object is the last entry in the document, so it comes first here. Its x is the string
    // "1" and reads 0, while its y is the number 2.
    EXPECT_TRUE(vertices[0].equals(ge::Vec2(0, 2)));
    EXPECT_TRUE(vertices[1].equals(ge::Vec2(0, 0)));
}

// The armature record is well formed and the text breaks off only after it. Nothing may be
// registered until the whole text has parsed, and the log must name the file.
TEST_F(JsonReaderTest, TextThatIsNotJsonRegistersNothingAndSaysSo) {
    const std::string out = logged([] { readJson(R"({"armature_data": [{"name": "a"})", "broken.json"); });
    EXPECT_NE(out.find("broken.json"), std::string::npos) << out;
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
}

// A parser that recursed once per bracket would run out of stack at this depth, both in text that
// is cut off and in text that is complete.
TEST_F(JsonReaderTest, DeepNestingReadsWithoutExhaustingTheStack) {
    const std::string deep(1000000, '[');
    logged([&] { readJson(R"({"armature_data": [{"name": "a"}], "extra": )" + deep); });
    EXPECT_TRUE(registry()->getArmatureDatas().empty()) << "cut off: not JSON";
    // With its closing brackets the document is valid; the key "extra" means nothing to the
    // reader, and the armature before it is kept.
    readJson(R"({"armature_data": [{"name": "a"}], "extra": )" + deep + std::string(1000000, ']') + "}");
    EXPECT_NE(armatureNamed("a"), nullptr);
}

// The three bytes are the UTF-8 byte order mark, which is not part of JSON's grammar, so it has to
// be passed over before parsing.
TEST_F(JsonReaderTest, ByteOrderMarkIsSkipped) {
    readJson("\xEF\xBB\xBF" R"({"armature_data": [{"name": "a"}]})");
    EXPECT_NE(armatureNamed("a"), nullptr);
}

// Each frame starts where the one before ends: 0, 0 + 2 = 2, 2 + 3 = 5. A closing frame is added
// at 5 + 4 = 9, which is also the track's duration, so three frames in the document become four.
TEST_F(JsonReaderTest, BelowVersion0_3FramesRunOnFromTheirDurations) {
    readJson(trackDocument("0.2", R"({"dr": 2, "x": 1}, {"dr": 3, "x": 2}, {"dr": 4, "x": 3, "evt": "e"})"));
    MovementBoneData* t = track("m", "b");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->frameList.size(), 4);
    const int indices[] = {0, 2, 5, 9};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t->getFrameData(i)->frameIndex, indices[i]) << i;
    EXPECT_FLOAT_EQ(t->duration, 9.0f);
    FrameData* closing = t->getFrameData(3);
    // The closing frame is an object of its own with the last frame's values; clearing its event
    // must not clear the event of the frame it was made from.
    EXPECT_NE(closing, t->getFrameData(2));
    EXPECT_FLOAT_EQ(closing->x, 3.0f);
    EXPECT_EQ(closing->duration, 4);
    EXPECT_EQ(closing->eventName, "") << "the closing frame raises no event";
}

// The first duration already brings the running index to the largest int. Adding the second would
// overflow, which is undefined for signed int, so the sum stays at the limit. In the same way
// 1e300 fits a double but not a float.
TEST_F(JsonReaderTest, RunningIndicesSaturateAtTheIntLimit) {
    readJson(trackDocument("0.2", R"({"dr": 2147483647}, {"dr": 2147483647, "x": 1e300})"));
    MovementBoneData* t = track("m", "b");
    ASSERT_EQ(t->frameList.size(), 3);
    EXPECT_EQ(t->getFrameData(1)->frameIndex, 2147483647);
    EXPECT_EQ(t->getFrameData(2)->frameIndex, 2147483647);
    EXPECT_FLOAT_EQ(t->getFrameData(1)->x, FLT_MAX) << "numbers beyond float saturate";
}

// From 0.3 on the start comes from "fi" and "dr" is ignored, so durations are not summed: the
// frame keeps its default of 1 and the track stays at 0.
TEST_F(JsonReaderTest, FromVersion0_3FramesCarryTheirIndices) {
    readJson(trackDocument("0.5", R"({"fi": 0, "dr": 2, "kX": 3.0}, {"fi": 4, "kX": -3.0})"));
    MovementBoneData* t = track("m", "b");
    ASSERT_EQ(t->frameList.size(), 2) << "no closing frame";
    EXPECT_EQ(t->getFrameData(1)->frameIndex, 4);
    EXPECT_EQ(t->getFrameData(0)->duration, 1) << "dr is not read";
    EXPECT_FLOAT_EQ(t->duration, 0.0f);
    // Below 1.0 skews more than half a turn apart are brought together.
    EXPECT_NEAR(t->getFrameData(0)->skewX, 3.0 - 6.283185307179586, 1e-6);
}

// Uses the same skews as the 0.5 test, so only the version accounts for the different result.
TEST_F(JsonReaderTest, FromVersion1_0SkewsStayAsRead) {
    readJson(trackDocument("1.2", R"({"fi": 0, "kX": 3.0}, {"fi": 4, "kX": -3.0})"));
    EXPECT_FLOAT_EQ(track("m", "b")->getFrameData(0)->skewX, 3.0f);
}

// Each x repeats its frame's start, except that the second frame at 5 carries 6. Finding 5 before
// 6 shows that frames with equal starts keep their order in the document.
TEST_F(JsonReaderTest, UnsortedFramesAreSortedByTheirStart) {
    readJson(trackDocument("2.0", R"({"fi": 10, "x": 10}, {"fi": 0, "x": 0}, {"fi": 5, "x": 5}, {"fi": 5, "x": 6})"));
    MovementBoneData* t = track("m", "b");
    ASSERT_EQ(t->frameList.size(), 4);
    const float xs[] = {0, 5, 6, 10};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(t->getFrameData(i)->x, xs[i]) << "frame " << i;
}

// A "twE" of -1 asks for custom easing, which needs eight parameters. With none or three the list
// is dropped; with eight it is kept. Other easings are not held to eight: 22 keeps its single one.
TEST_F(JsonReaderTest, CustomEasingWithoutItsEightParametersIsLinear) {
    readJson(trackDocument("2.0", R"({"fi": 0, "twE": -1}, {"fi": 1, "twE": -1, "twEP": [0.1, 0.2, 0.3]},
                                     {"fi": 2, "twE": -1, "twEP": [0, 0, 0.5, 0.1, 0.5, 1, 1, 1]},
                                     {"fi": 3, "twE": 22, "twEP": [0.4]})"));
    MovementBoneData* t = track("m", "b");
    const int counts[] = {0, 0, 8, 1};
    for (int i = 0; i < 4; ++i) {
        FrameData* f = t->getFrameData(i);
        EXPECT_EQ(f->easingParamCount, counts[i]) << "frame " << i;
        // The pointer is null exactly when the count is 0, so code may test either.
        EXPECT_EQ(f->easingParams == nullptr, counts[i] == 0) << "frame " << i;
    }
    for (int i = 0; i < 2; ++i) {
        FrameData* f = t->getFrameData(i);
        // Whatever easing number the reader left on these two frames, tweenTo has to accept it
        // with null parameters and return its input unchanged.
        EXPECT_FLOAT_EQ(ge::tweenfunc::tweenTo(0.3f, static_cast<ge::tweenfunc::TweenType>(f->tweenEasing),
                                               f->easingParams),
                        0.3f);
    }
}

// Both movements give the same "sc"; the one without "dr" ignores it and keeps the default of 1.
TEST_F(JsonReaderTest, SpeedScaleIsReadOnlyBesideADuration) {
    readJson(R"({"animation_data": [{"name": "a", "mov_data": [{"name": "with", "dr": 5, "sc": 2},
                                                             {"name": "without", "sc": 2}]}]})");
    EXPECT_FLOAT_EQ(animationNamed("a")->getMovement("with")->scale, 2.0f);
    EXPECT_FLOAT_EQ(animationNamed("a")->getMovement("without")->scale, 1.0f);
}

// With a content scale of 2 the bone's and the skin's x and y double. Scale factors, texture size
// and contour vertices stay as written.
TEST_F(JsonReaderTest, ContentScaleScalesPositionsOnly) {
    readJson(R"({"content_scale": 2, "armature_data": [{"name": "a", "version": 1.5, "bone_data": [
                  {"name": "b", "x": 1, "y": 2, "cX": 3, "display_data": [{"skin_data": [{"x": 4, "y": 5}]}]}]}],
                 "texture_data": [{"name": "t", "width": 6, "contour_data": [{"vertex": [{"x": 7, "y": 8}]}]}]})");
    BoneData* bone = armatureNamed("a")->getBoneData("b");
    EXPECT_FLOAT_EQ(bone->x, 2.0f);
    EXPECT_FLOAT_EQ(bone->y, 4.0f);
    EXPECT_FLOAT_EQ(bone->scaleX, 3.0f);
    // The display gives no type and so reads as a sprite, the kind that carries skin data.
    auto* skin = dynamic_cast<SpriteDisplayData*>(bone->displayDataList.at(0));
    EXPECT_FLOAT_EQ(skin->skinData.x, 8.0f);
    EXPECT_FLOAT_EQ(skin->skinData.y, 10.0f);
    // A skin without skews reads them as 1.
    EXPECT_FLOAT_EQ(skin->skinData.skewX, 1.0f);
    EXPECT_FLOAT_EQ(skin->skinData.skewY, 1.0f);
    EXPECT_FLOAT_EQ(textureNamed("t")->width, 6.0f);
    EXPECT_TRUE(textureNamed("t")->contourDataList.at(0)->vertexList[0].equals(ge::Vec2(7, 8)));
}

// The reader picks the class from "displayType", and a missing type counts as 0, a sprite. The
// file path matters too, because particle displays are named relative to it.
TEST_F(JsonReaderTest, DisplayKindsFollowTheirType) {
    readJson(R"({"armature_data": [{"name": "a", "bone_data": [{"name": "b", "display_data": [
                  {"displayType": 1, "name": "child"}, {"displayType": 2, "plist": "p.plist", "name": "x"},
                  {"displayType": 7, "name": "odd"}, {"name": "plain.png"}]}]}]})",
             "art/anim/file.json");
    const auto& displays = armatureNamed("a")->getBoneData("b")->displayDataList;
    ASSERT_EQ(displays.size(), 4);
    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(displays.at(0)), nullptr);
    EXPECT_EQ(displays.at(0)->displayName, "child");
    EXPECT_NE(dynamic_cast<ParticleDisplayData*>(displays.at(1)), nullptr);
    // A particle display takes its name from "plist", with the folder of the file read put in
    // front; its "name" of x is not used.
    EXPECT_EQ(displays.at(1)->displayName, "art/anim/p.plist");
    // An unknown type: a sprite keeping the number, with nothing read.
    EXPECT_NE(dynamic_cast<SpriteDisplayData*>(displays.at(2)), nullptr);
    EXPECT_EQ(displays.at(2)->displayType, 7);
    EXPECT_EQ(displays.at(2)->displayName, "");
    EXPECT_EQ(displays.at(3)->displayType, 0);
    EXPECT_EQ(displays.at(3)->displayName, "plain.png");
}

// The reader does not look up the version of the armature an animation belongs to. Here the
// animation of "old" is read by the 1.2 rules: index 3 comes from "fi" and there is one frame. By
// the 0.2 rules it would start at 0 and gain a closing frame. Reordering the armatures in a file
// can therefore change how its animations read.
TEST_F(JsonReaderTest, LaterRecordsReadByTheVersionOfTheLastArmature) {
    readJson(R"({"armature_data": [{"name": "old", "version": 0.2}, {"name": "new", "version": 1.2}],
                 "animation_data": [{"name": "old", "mov_data": [{"name": "m", "mov_bone_data": [
                   {"name": "b", "frame_data": [{"fi": 3, "dr": 7}]}]}]}]})");
    EXPECT_FLOAT_EQ(armatureNamed("old")->dataVersion, 0.2f);
    MovementBoneData* t = track("m", "b", "old");
    ASSERT_EQ(t->frameList.size(), 1);
    EXPECT_EQ(t->getFrameData(0)->frameIndex, 3);
}

// Both armatures contain the same bones text, so the version alone decides whether the colour is
// found.
TEST_F(JsonReaderTest, ColourComesFromTheColorObjectFromVersion1_1) {
    const char* const bones = R"([{"name": "b", "color": {"r": 10}}])";
    readJson(std::string(R"({"armature_data": [{"name": "new", "version": 1.1, "bone_data": )") + bones +
             R"(}, {"name": "old", "version": 1.0, "bone_data": )" + bones + "}]}");
    BoneData* colour = armatureNamed("new")->getBoneData("b");
    EXPECT_TRUE(colour->useColorInfo);
    EXPECT_EQ(colour->r, 10);
    // The colour object gives only r; alpha falls back to opaque.
    EXPECT_EQ(colour->a, 255);
    // Older data keeps colour in element 0 of an array node, which a bone
    // object never is.
    EXPECT_FALSE(armatureNamed("old")->getBoneData("b")->useColorInfo);
}

}  // namespace
}  // namespace armature::test
