// The JSON and binary readers: which key fills which field, and what a
// missing key leaves, as tables over one document read in each form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/ArmatureTestSupport.h"

namespace armature::test {
namespace {

// Both binary values go through the binary reader and differ only in whether the data is
// compressed first.
enum class ReaderForm { JSON, BINARY, BINARY_COMPRESSED };

// GoogleTest needs parameter names that are unique and free of spaces or punctuation. The default
// branch stands for the compressed form, so a further form needs a case of its own or its name
// would collide.
std::string formName(const ::testing::TestParamInfo<ReaderForm>& info) {
    switch (info.param) {
        case ReaderForm::JSON: return "Json";
        case ReaderForm::BINARY: return "Binary";
        default: return "CompressedBinary";
    }
}

// Runs each test once per form. The tests are written against the records the readers register,
// not against the form, and call binary() only where the two readers leave different results.
class ReaderFieldsTest : public ArmatureReaderTest, public ::testing::WithParamInterface<ReaderForm> {
protected:
    // The JSON text is the single source: the binary forms are converted from it, so one table of
    // expected values serves all three. Both paths lie in "dir/", since that folder becomes part
    // of a particle display's name.
    void read(const std::string& json) {
        if (GetParam() == ReaderForm::JSON) readJson(json, "dir/test.json");
        else readBinary(binaryOf(json, GetParam() == ReaderForm::BINARY_COMPRESSED), "dir/test.csb");
    }
    bool binary() const { return GetParam() != ReaderForm::JSON; }
};

// One row of a comparison table. The constructor is implicit, so a braced triple such as {"bone
// x", bone->x, 1.5} becomes a row, and the value is copied at that moment.
struct Field {
    // Any numeric field (int, enum, bool, GLenum) is compared as a double.
    template <typename T>
    Field(const char* n, T a, double e) : name(n), actual(static_cast<double>(a)), expected(e) {}
    // Only the pointer is kept, so the text must outlive the row; string literals do.
    const char* name;
    double actual;
    double expected;
};

// A field's default as the JSON and the binary readers leave it.
struct Default {
    // Takes the actual value once and an expectation for each reader, in the order JSON, then
    // binary.
    template <typename T>
    Default(const char* n, T a, double j, double b)
        : name(n), actual(static_cast<double>(a)), json(j), binary(b) {}
    const char* name;
    // The two compressed and uncompressed binary forms share one expectation.
    double actual, json, binary;
};

// Compares at float precision although the rows hold doubles. A float field read from 0.1 and
// widened differs from the double 0.1, and only narrowing both makes them agree. A mismatch does
// not stop the loop, so one run reports every wrong field by name.
void expectFields(const std::vector<Field>& fields) {
    for (const Field& f : fields) EXPECT_FLOAT_EQ(f.actual, f.expected) << f.name;
}

// Every key set, to values no default has. The binary form finds an
// armature's version and name, and a display's name and type, by position.
const char* const kFullDocument = R"({
 "content_scale": 1,
 "armature_data": [{"version_text": "1.5", "version": 1.5, "name": "a", "bone_data": [
  {"name": "b", "parent": "p", "x": 1.5, "y": 2.5, "z": 3, "kX": 0.25, "kY": 0.5, "cX": 1.25, "cY": 0.75,
   "color": {"a": 10, "r": 20, "g": 30, "b": 40},
   "display_data": [
    {"name": "s.png", "displayType": 0, "skin_data": [{"x": 4, "y": 5, "cX": 1.5, "cY": 2.5, "kX": 0.125, "kY": 0.375}]},
    {"name": "nested", "displayType": 1},
    {"name": "", "displayType": 2, "plist": "fx.plist"}]},
  {"name": "p"}]}],
 "animation_data": [{"name": "a", "mov_data": [{"name": "m", "dr": 30, "to": 4, "drTW": 20, "lp": false,
  "twE": 9, "sc": 2.5, "mov_bone_data": [{"name": "b", "dl": 0.5, "frame_data": [
   {"x": 6, "y": 7, "z": 8, "kX": 0.1, "kY": 0.2, "cX": 0.5, "cY": 1.5,
    "color": {"a": 50, "r": 60, "g": 70, "b": 80}, "twE": 12, "dI": 1, "bd_src": 770, "bd_dst": 1,
    "tweenFrame": false, "evt": "boom", "fi": 7, "dr": 99, "twEP": [0.5, 1.5]}]}]}]}],
 "texture_data": [{"name": "t", "width": 40, "height": 30, "pX": 0.25, "pY": 0.75,
  "contour_data": [{"vertex": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]}]}]
})";

// The checks before the table are fatal ones on purpose: building the table dereferences these
// pointers and elements at once, before any row is compared, so a missing record would crash
// instead of failing.
TEST_P(ReaderFieldsTest, EveryKeyFillsItsField) {
    read(kFullDocument);
    ArmatureData* armature = armatureNamed("a");
    ASSERT_NE(armature, nullptr);
    BoneData* bone = armature->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(bone->displayDataList.size(), 3);
    auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->displayDataList.at(0));
    ASSERT_NE(sprite, nullptr);
    MovementData* movement = animationNamed("a")->getMovement("m");
    ASSERT_NE(movement, nullptr);
    MovementBoneData* boneTrack = movement->getMovementBoneData("b");
    ASSERT_NE(boneTrack, nullptr);
    // Version 1.5 adds no closing frame, so the one frame of the document is the only one.
    ASSERT_EQ(boneTrack->frameList.size(), 1);
    FrameData* frame = boneTrack->getFrameData(0);
    // Guards the reads of easingParams[0] and [1] below. Easing 12 is not the custom one, so two
    // parameters are kept and not dropped for falling short of eight.
    ASSERT_EQ(frame->easingParamCount, 2);
    TextureData* texture = textureNamed("t");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->contourDataList.size(), 1);
    const auto& vertices = texture->contourDataList.at(0)->vertexList;
    ASSERT_EQ(vertices.size(), 2u);

    // Most rows repeat the document's number under the field it belongs to. A few show what is not
    // filled: the track's duration stays 0 because durations are summed only below 0.3, and its
    // scale stays 1 because "sc" was given to the movement, not to the track.
    expectFields({
        {"armature dataVersion", armature->dataVersion, 1.5},
        {"bone x", bone->x, 1.5}, {"bone y", bone->y, 2.5}, {"bone zOrder", bone->zOrder, 3},
        {"bone skewX", bone->skewX, 0.25}, {"bone skewY", bone->skewY, 0.5},
        {"bone scaleX", bone->scaleX, 1.25}, {"bone scaleY", bone->scaleY, 0.75},
        {"bone useColorInfo", bone->useColorInfo, 1},
        {"bone a", bone->a, 10}, {"bone r", bone->r, 20}, {"bone g", bone->g, 30}, {"bone b", bone->b, 40},
        {"display 0 type", sprite->displayType, 0},
        {"skin x", sprite->skinData.x, 4}, {"skin y", sprite->skinData.y, 5},
        {"skin scaleX", sprite->skinData.scaleX, 1.5}, {"skin scaleY", sprite->skinData.scaleY, 2.5},
        {"skin skewX", sprite->skinData.skewX, 0.125}, {"skin skewY", sprite->skinData.skewY, 0.375},
        {"display 1 type", bone->displayDataList.at(1)->displayType, 1},
        {"display 2 type", bone->displayDataList.at(2)->displayType, 2},
        {"movement duration", movement->duration, 30}, {"movement durationTo", movement->durationTo, 4},
        {"movement durationTween", movement->durationTween, 20}, {"movement loop", movement->loop, 0},
        {"movement tweenEasing", movement->tweenEasing, 9}, {"movement scale", movement->scale, 2.5},
        {"track delay", boneTrack->delay, 0.5}, {"track scale", boneTrack->scale, 1},
        {"track duration", boneTrack->duration, 0},
        {"frame x", frame->x, 6}, {"frame y", frame->y, 7}, {"frame zOrder", frame->zOrder, 8},
        {"frame skewX", frame->skewX, 0.1}, {"frame skewY", frame->skewY, 0.2},
        {"frame scaleX", frame->scaleX, 0.5}, {"frame scaleY", frame->scaleY, 1.5},
        {"frame useColorInfo", frame->useColorInfo, 1},
        {"frame a", frame->a, 50}, {"frame r", frame->r, 60}, {"frame g", frame->g, 70}, {"frame b", frame->b, 80},
        {"frame tweenEasing", frame->tweenEasing, 12}, {"frame displayIndex", frame->displayIndex, 1},
        {"frame blend src", frame->blendFunc.src, 770}, {"frame blend dst", frame->blendFunc.dst, 1},
        {"frame isTween", frame->isTween, 0}, {"frame frameIndex", frame->frameIndex, 7},
        {"frame duration (dr is read only below 0.3)", frame->duration, 1},
        {"frame easingParams[0]", frame->easingParams[0], 0.5}, {"frame easingParams[1]", frame->easingParams[1], 1.5},
        {"texture width", texture->width, 40}, {"texture height", texture->height, 30},
        {"texture pivotX", texture->pivotX, 0.25}, {"texture pivotY", texture->pivotY, 0.75},
        // Vertices come from the last to the first.
        {"vertex 0 x", vertices[0].x, 3}, {"vertex 0 y", vertices[0].y, 4},
        {"vertex 1 x", vertices[1].x, 1}, {"vertex 1 y", vertices[1].y, 2},
    });
    // Names are compared apart from the table, whose rows hold only numbers.
    EXPECT_EQ(bone->name, "b");
    EXPECT_EQ(bone->parentName, "p");
    EXPECT_EQ(sprite->displayName, "s.png");
    EXPECT_EQ(bone->displayDataList.at(1)->displayName, "nested");
    // The display's own name is empty; "plist" supplies it, prefixed with the folder passed to
    // read().
    EXPECT_EQ(bone->displayDataList.at(2)->displayName, "dir/fx.plist");
    EXPECT_EQ(movement->name, "m");
    EXPECT_EQ(boneTrack->name, "b");
    EXPECT_EQ(frame->eventName, "boom");
    EXPECT_EQ(texture->name, "t");
    EXPECT_EQ(animationNamed("a")->movementNames, std::vector<std::string>{"m"});
}

// Nothing but names (and, for the binary form's positions, the armature's
// version): what each reader leaves.
const char* const kBareDocument = R"({
 "armature_data": [{"version_text": "", "version": 0.1, "name": "a", "bone_data": [
  {"name": "b", "display_data": [{}]}]}],
 "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [{"name": "b", "frame_data": [{}]}]}]}],
 "texture_data": [{"name": "t", "contour_data": [{}]}]
})";

// Each row states what the JSON reader and the binary reader leave when the key is absent. Most
// agree; the rows for bone colour, displays and texture pivots do not, and a change to one reader
// must not be copied to the other without looking at them.
TEST_P(ReaderFieldsTest, MissingKeysLeaveTheReadersDefaults) {
    read(kBareDocument);
    BoneData* bone = armatureNamed("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    MovementData* movement = animationNamed("a")->getMovement("m");
    ASSERT_NE(movement, nullptr);
    MovementBoneData* boneTrack = movement->getMovementBoneData("b");
    // Below 0.3 a closing frame follows the frame read.
    ASSERT_EQ(boneTrack->frameList.size(), 2);
    // Index 0 is the frame from the document; index 1 is the closing frame, placed at 0 + 1 = 1 by
    // the default duration, which also makes the track last 1.
    FrameData* frame = boneTrack->getFrameData(0);
    TextureData* texture = textureNamed("t");
    ASSERT_NE(texture, nullptr);

    const Default defaults[] = {
        {"bone x", bone->x, 0, 0}, {"bone y", bone->y, 0, 0}, {"bone zOrder", bone->zOrder, 0, 0},
        {"bone skewX", bone->skewX, 0, 0}, {"bone scaleX", bone->scaleX, 1, 1}, {"bone scaleY", bone->scaleY, 1, 1},
        // Below 1.1 the binary reader takes any node with children to carry colour.
        {"bone useColorInfo", bone->useColorInfo, 0, 1}, {"bone a", bone->a, 255, 255},
        // An empty display object: a sprite from JSON; no record from the
        // binary form, whose display needs its type as child 1.
        {"displays", static_cast<double>(bone->displayDataList.size()), 1, 0},
        {"movement loop", movement->loop, 1, 1}, {"movement duration", movement->duration, 0, 0},
        {"movement durationTo", movement->durationTo, 0, 0}, {"movement durationTween", movement->durationTween, 0, 0},
        {"movement tweenEasing", movement->tweenEasing, 0, 0}, {"movement scale", movement->scale, 1, 1},
        {"track delay", boneTrack->delay, 0, 0}, {"track duration", boneTrack->duration, 1, 1},
        {"frame frameIndex", frame->frameIndex, 0, 0}, {"frame duration", frame->duration, 1, 1},
        {"frame x", frame->x, 0, 0}, {"frame scaleY", frame->scaleY, 1, 1},
        {"frame useColorInfo", frame->useColorInfo, 0, 0}, {"frame tweenEasing", frame->tweenEasing, 0, 0},
        {"frame displayIndex", frame->displayIndex, 0, 0}, {"frame isTween", frame->isTween, 1, 1},
        {"frame blend src", frame->blendFunc.src, GL_ONE, GL_ONE},
        {"frame blend dst", frame->blendFunc.dst, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"frame easingParamCount", frame->easingParamCount, 0, 0},
        {"closing frame frameIndex", boneTrack->getFrameData(1)->frameIndex, 1, 1},
        {"texture width", texture->width, 0, 0}, {"texture height", texture->height, 0, 0},
        // JSON reads a missing pivot as 0; the binary form keeps the record's 0.5.
        {"texture pivotX", texture->pivotX, 0, 0.5}, {"texture pivotY", texture->pivotY, 0, 0.5},
        {"contour vertices", static_cast<double>(texture->contourDataList.at(0)->vertexList.size()), 0, 0},
    };
    // Picks the expected column by form; the failure message names the row, and the test's own
    // name tells the form.
    for (const Default& d : defaults) EXPECT_FLOAT_EQ(d.actual, binary() ? d.binary : d.json) << d.name;
    EXPECT_EQ(bone->parentName, "");
    EXPECT_EQ(frame->eventName, "");
    // No parameters means a null pointer, in step with the count of 0 in the table.
    EXPECT_EQ(frame->easingParams, nullptr);
    // The binary reader made no display from the empty object, so there is no element 0 to look at
    // in those forms.
    if (!binary()) {
        auto* display = dynamic_cast<SpriteDisplayData*>(bone->displayDataList.at(0));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->displayName, "");
        // Here "skin_data" itself is absent and the skew stays 0. A skin that is present but lacks
        // its skews reads them as 1, as ContentScaleScalesPositionsOnly in JsonReaderTest shows.
        EXPECT_EQ(display->skinData.skewX, 0.0f);
    }
}

// Registers both tests for the three forms, six runs in all, with names such as
// Forms/ReaderFieldsTest.EveryKeyFillsItsField/Json.
INSTANTIATE_TEST_SUITE_P(Forms, ReaderFieldsTest,
                         ::testing::Values(ReaderForm::JSON, ReaderForm::BINARY, ReaderForm::BINARY_COMPRESSED),
                         formName);

}  // namespace
}  // namespace armature::test
