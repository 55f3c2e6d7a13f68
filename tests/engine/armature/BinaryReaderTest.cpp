// The binary reader: values stored as text, positions that carry meaning,
// and damaged files, which register nothing.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "armature/BinaryArmatureReader.h"
#include "engine/armature/ArmatureTestSupport.h"

namespace armature::test {
namespace {

using Bytes = std::vector<unsigned char>;
using BinaryReaderTest = ArmatureReaderTest;

// Shared fixture for the tests below, several of which lean on its exact shape: the root has four
// keys with config_file_path last, each key's place gives its child index, and the text ends in a
// newline and a brace, which the nesting test cuts off. Its odd values are deliberate: "lp" as the
// text "true", "tweenFrame" as the text "1", and a display whose type comes before its name.
const char* const kDocument = R"({
 "armature_data": [{"version_text": "", "version": 2.0, "name": "a", "bone_data": [
   {"name": "b", "parent": "null", "display_data": [
     {"name": "s.png", "displayType": 0, "skin_data": [{"x": 1}]},
     {"name": "inner", "displayType": 1},
     {"displayType": 0, "name": "misplaced"}]}]}],
 "animation_data": [{"name": "a", "mov_data": [
   {"name": "m", "lp": "true", "mov_bone_data": [{"name": "b", "frame_data": [
     {"fi": 0, "tweenFrame": "1", "twEP": [0.5]}, {"fi": 3, "tweenFrame": false}]}]},
   {"name": "n", "lp": true}]}],
 "texture_data": [{"name": "t"}],
 "config_file_path": ["sheet.png"]
})";

// Reads four bytes, low byte first, whatever the host's byte order. There is no bounds check, so
// at + 3 must lie inside b. The top byte is cast before its shift because a promoted int shifted
// by 24 could run into the sign bit.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
// The counterpart of le32: v = 0x10000000 is stored as 00 00 00 10.
void setLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Node indexes are two bytes wide and sit side by side, so writing one with setLE32 would also
// overwrite its neighbour.
void setLE16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Where node i of a stored file starts.
size_t nodeAt(const Bytes& b, int i) { return 88 + le32(b, 80) + 16 * static_cast<size_t>(i); }

// The JSON kinds do not survive into the binary form: flags and numbers come back out of text.
// "lp": "true" therefore does not loop, while a real true does, and "tweenFrame" is on for the
// text "1" and off for false.
TEST_F(BinaryReaderTest, TextValuesReadAsTheirKinds) {
    readBinary(binaryOf(kDocument));
    BoneData* bone = armatureNamed("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->parentName, "") << "a string \"null\" reads empty";
    AnimationData* animation = animationNamed("a");
    EXPECT_FALSE(animation->getMovement("m")->loop) << "only \"1\" loops";
    EXPECT_TRUE(animation->getMovement("n")->loop);
    MovementBoneData* t = animation->getMovement("m")->getMovementBoneData("b");
    EXPECT_TRUE(t->getFrameData(0)->isTween);
    EXPECT_FALSE(t->getFrameData(1)->isTween);
    ASSERT_EQ(t->getFrameData(0)->easingParamCount, 1);
    EXPECT_FLOAT_EQ(t->getFrameData(0)->easingParams[0], 0.5f);
}

// A display's name is taken from its first child and its type from the second. The third display
// holds the same two keys in the other order and so yields nothing, leaving two records from three
// entries.
TEST_F(BinaryReaderTest, DisplaysAreReadByPosition) {
    readBinary(binaryOf(kDocument));
    const auto& displays = armatureNamed("a")->getBoneData("b")->displayDataList;
    // The third display has its type first: no record.
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays.at(0)->displayName, "s.png");
    EXPECT_FLOAT_EQ(dynamic_cast<SpriteDisplayData*>(displays.at(0))->skinData.x, 1.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<SpriteDisplayData*>(displays.at(0))->skinData.skewX, 0.0f)
        << "a missing skin value keeps the record's own";
    // The cast gives null for another kind of display, so this shows that displayType 1 chose the
    // record's class.
    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(displays.at(1)), nullptr);
    EXPECT_EQ(displays.at(1)->displayName, "inner");
}

TEST_F(BinaryReaderTest, NodeKindsGiveTypeAndName) {
    const Bytes bytes = binaryOf(kDocument);
    BinaryArmatureReader reader;
    ASSERT_TRUE(reader.readBuffer(bytes.data(), bytes.size()));
    // A node holds indexes rather than text, so its name, type, value and children can be resolved
    // only with the reader that parsed the buffer.
    const BinaryArmatureNode& root = reader.getRoot();
    EXPECT_EQ(root.getType(reader), BinaryNodeType::OBJECT);
    ASSERT_EQ(root.getChildNum(), 4);
    const BinaryArmatureNode paths = root.getChildArray(reader)[3];
    EXPECT_STREQ(paths.getName(reader), "config_file_path");
    EXPECT_EQ(paths.getType(reader), BinaryNodeType::ARRAY);
    // An array's string: a keyed value outside a class, its type where the
    // child count goes.
    const BinaryArmatureNode entry = paths.getChildArray(reader)[0];
    EXPECT_LT(entry.objectIndex, 0);
    EXPECT_GE(entry.attributeIndex, 0);
    EXPECT_EQ(entry.childCount, 5);
    EXPECT_EQ(entry.getType(reader), BinaryNodeType::STRING);
    // The raw childCount is 5 here although the string has no children. Code that walks the tree
    // must ask getChildNum, or it would take the type for a count.
    EXPECT_EQ(entry.getChildNum(), 0);
    EXPECT_STREQ(entry.getName(reader), "");
    EXPECT_STREQ(entry.getValue(reader), "sheet.png");
    // An array element object is named by its class.
    const BinaryArmatureNode armature = root.getChildArray(reader)[0].getChildArray(reader)[0];
    EXPECT_EQ(armature.getType(reader), BinaryNodeType::OBJECT);
    EXPECT_STREQ(armature.getName(reader), "armature_data");
    // A boolean's type comes from its text.
    // Child i of each node on the way, from the root.
    auto path = [&](std::initializer_list<int> indexes) {
        BinaryArmatureNode node = root;
        for (int i : indexes) node = node.getChildArray(reader)[i];
        return node;
    };
    // The route is animation_data (1), its only element (0), mov_data after the name (1), the
    // second movement "n" (1), then lp after its name (1).
    const BinaryArmatureNode loop = path({1, 0, 1, 1, 1});
    EXPECT_STREQ(loop.getName(reader), "lp");
    EXPECT_EQ(loop.getType(reader), BinaryNodeType::TRUE_TYPE);
    // The children are the array from the first; out of range, an empty node.
    const BinaryArmatureChildArray children = root.getChildArray(reader);
    EXPECT_EQ(children.size(), 4);
    EXPECT_STREQ(children[0].getName(reader), "armature_data");
    // One index before the first child, one just past the last of the four, and one far outside.
    for (int outside : {-1, 4, 255}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(children[outside].getChildNum(), 0);
    }
}

// Values outside int stop at its ends: 6666666666 becomes 2147483647. 123456789 must come back
// exact, which a detour through float would break, as the nearest float is 123456792. The digits
// of "y" are cut, not rounded: rounding would give -0.1234568.
TEST_F(BinaryReaderTest, NumbersBeyondTheirTypesSaturate) {
    readBinary(binaryOf(R"({"armature_data": [{"v": "", "version": 2.0, "name": "a"}],
        "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [{"name": "b",
          "frame_data": [{"dI": 6666666666, "z": -6666666666, "twE": 2147483647, "bd_src": 123456789,
                          "fi": " 12", "x": 1e300, "y": "-0.12345678912"}]}]}]}]})"));
    FrameData* f = track("m", "b")->getFrameData(0);
    EXPECT_EQ(f->displayIndex, INT_MAX);
    EXPECT_EQ(f->zOrder, INT_MIN);
    EXPECT_EQ(f->tweenEasing, INT_MAX);
    EXPECT_EQ(f->blendFunc.src, 123456789u);
    EXPECT_EQ(f->frameIndex, 12) << "read as atoi reads";
    EXPECT_FLOAT_EQ(f->x, FLT_MAX);
    EXPECT_FLOAT_EQ(f->y, -0.1234567f) << "seven digits after the point of the text";
}

// The scale takes effect when the reader meets it, so key order matters: x = 3 becomes 3 x 2 = 6
// with the scale first and stays 3 with it last.
TEST_F(BinaryReaderTest, ContentScaleAppliesToWhatComesAfterIt) {
    const std::string armature = R"("armature_data": [{"v": "", "version": 2.0, "name": "a", "bone_data": [{"name": "b", "x": 3}]}])";
    readBinary(binaryOf("{\"content_scale\": 2, " + armature + "}"));
    EXPECT_FLOAT_EQ(armatureNamed("a")->getBoneData("b")->x, 6.0f);
    ArmatureDataManager::destroyInstance();
    readBinary(binaryOf("{" + armature + ", \"content_scale\": 2}"));
    EXPECT_FLOAT_EQ(armatureNamed("a")->getBoneData("b")->x, 3.0f);
}

// Each frame starts where the durations before it end, and the stored "fi" of 9 is ignored: 0,
// then 0 + 2 = 2. A closing frame is added at 2 + 3 = 5, a separate object that repeats the last
// frame's values, hence y = 4.
TEST_F(BinaryReaderTest, BelowVersion0_3FramesRunOnFromTheirDurations) {
    readBinary(binaryOf(R"({"armature_data": [{"v": "", "version": 0.2, "name": "a"}],
        "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [{"name": "b",
          "frame_data": [{"dr": 2, "fi": 9}, {"dr": 3, "y": 4}]}]}]}]})"));
    MovementBoneData* t = track("m", "b");
    ASSERT_EQ(t->frameList.size(), 3);
    EXPECT_EQ(t->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(t->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(t->getFrameData(2)->frameIndex, 5);
    EXPECT_FLOAT_EQ(t->duration, 5.0f);
    EXPECT_FLOAT_EQ(t->getFrameData(2)->y, 4.0f);
    EXPECT_NE(t->getFrameData(2), t->getFrameData(1));
}

// A valid file, damaged one way per case: each registers nothing and logs.
struct Damage {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Cases that patch nodes through nodeAt need false, since the node table can be addressed only
    // in an uncompressed body.
    bool compressed;
    // Edits the bytes in place, after the same bytes have been shown to read.
    std::function<void(Bytes&)> apply;
};

class DamagedBinaryTest : public BinaryReaderTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBinaryTest, RegistersNothing) {
    Bytes bytes = binaryOf(kDocument, GetParam().compressed);
    // The undamaged file reads.
    readBinary(bytes);
    ASSERT_NE(armatureNamed("a"), nullptr);
    // Without this the records of the good read would still be there and the emptiness checks
    // below would fail.
    ArmatureDataManager::destroyInstance();

    GetParam().apply(bytes);
    const std::string out = logged([&] { readBinary(bytes, "damaged.csb"); });
    // The document fills all three registries, so these checks also catch a file that is
    // registered in part before its damage is found.
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
    EXPECT_TRUE(registry()->getAnimationDatas().empty());
    EXPECT_TRUE(registry()->getTextureDatas().empty());
    EXPECT_NE(out.find("damaged.csb"), std::string::npos) << out;
}

// Nested arrays, one inside the other, `depth` deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Offsets used here: the header is 88 bytes, with the body size at 64, the compressed size at 68,
// and the attribute table, node table and string pool at 76, 80 and 84. A node is 16 bytes: class
// index at 0, attribute index at 2, child count at 4, value at 8, children at 12. HugeStatedSize
// plus the header would wrap to 72 in 32 bits. CompressedStreamCut lowers the stored size along
// with the bytes, so only the stream itself is wrong.
const Damage kDamages[] = {
    {"Empty", false, [](Bytes& b) { b.clear(); }},
    {"HeaderCut", false, [](Bytes& b) { b.resize(87); }},
    {"BodyCut", false, [](Bytes& b) { b.resize(b.size() - 1); }},
    {"BodyLongerThanTheHeaderSays", false, [](Bytes& b) { b.push_back(0); }},
    {"StatedSizeTooLarge", false, [](Bytes& b) { setLE32(b, 64, le32(b, 64) + 16); }},
    {"HugeStatedSize", true, [](Bytes& b) { setLE32(b, 64, 0xFFFFFFF0u); }},
    {"InflatesShorterThanStated", true, [](Bytes& b) { setLE32(b, 64, le32(b, 64) + 1); }},
    {"InflatesLongerThanStated", true, [](Bytes& b) { setLE32(b, 64, le32(b, 64) - 1); }},
    {"CompressedSizePastTheEnd", true, [](Bytes& b) { setLE32(b, 68, static_cast<uint32_t>(b.size())); }},
    {"CompressedStreamCut", true, [](Bytes& b) { b.resize(b.size() - 4); setLE32(b, 68, le32(b, 68) - 4); }},
    {"CorruptStream", true, [](Bytes& b) { b[b.size() / 2] ^= 0x5A; b[b.size() / 2 + 1] ^= 0xA5; }},
    {"NodeTablePastTheBody", false, [](Bytes& b) { setLE32(b, 80, le32(b, 64) + 16); }},
    {"StringPoolPastTheBody", false, [](Bytes& b) { setLE32(b, 84, le32(b, 64) + 1); }},
    {"AttributeTableFarOff", false, [](Bytes& b) { setLE32(b, 76, 0x7FFFFFF0u); }},
    {"ChildrenPastTheEnd", false, [](Bytes& b) { setLE32(b, nodeAt(b, 0) + 12, 0xFFFFFF00u); }},
    {"TooManyChildren", false, [](Bytes& b) { b[nodeAt(b, 0) + 4] = 255; }},
    {"ValuePastTheEnd", false, [](Bytes& b) { setLE32(b, nodeAt(b, 1) + 8, 0x10000000u); }},
    {"UnknownClass", false, [](Bytes& b) { setLE16(b, nodeAt(b, 0), 30000); }},
    {"UnknownAttribute", false, [](Bytes& b) { setLE16(b, nodeAt(b, 1) + 2, 30000); }},
    {"UnterminatedString", false, [](Bytes& b) { b.back() = 'x'; }},
    // The root's first child is the root again.
    {"Cycle", false, [](Bytes& b) { setLE32(b, nodeAt(b, 0) + 12, 0); }},
    {"RootNotAnObject", false, [](Bytes& b) { setLE16(b, nodeAt(b, 0), 0xFFFF); }},
};

// Cases show up as Files/DamagedBinaryTest.RegistersNothing/Cycle and so on, so one can be run by
// name.
INSTANTIATE_TEST_SUITE_P(Files, DamagedBinaryTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(BinaryReaderTest, DeepNestingAnywhereRejectsTheWholeFile) {
    // Drops the closing newline and brace so that another key can be appended to the root.
    const std::string document = std::string(kDocument).substr(0, std::strlen(kDocument) - 2);
    // The root object adds one level to the arrays, so kMaxDepth - 1 of them reach the limit
    // exactly. "extra" means nothing to the armature data, yet its depth still decides whether the
    // file is accepted.
    readBinary(binaryOf(document + ", \"extra\": " + nested(BinaryArmatureReader::kMaxDepth - 1) + "}"));
    EXPECT_NE(armatureNamed("a"), nullptr) << "nesting up to the limit reads";
    ArmatureDataManager::destroyInstance();
    logged([&] { readBinary(binaryOf(document + ", \"extra\": " + nested(BinaryArmatureReader::kMaxDepth + 1) + "}")); });
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
}

}  // namespace
}  // namespace armature::test
