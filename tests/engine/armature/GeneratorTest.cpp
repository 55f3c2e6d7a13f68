// armature-gen: its description format's errors, repeatable output, limits of
// the binary form, and skins drawn from PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "armature_gen/ArmatureDescription.h"
#include "armature_gen/ArmatureTree.h"
#include "armature_gen/SheetWriter.h"
#include "engine/armature/ArmatureTestSupport.h"
#include "support/ChildProcess.h"

namespace armature::test {
namespace {

using GeneratorTest = ArmatureReaderTest;

// Reads in binary mode, so newline translation cannot change bytes the tests compare. A path that
// cannot be opened yields an empty string instead of an error.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each case pairs one broken description with a fragment of the expected message. The match is by
// substring, so text around the fragment may change, but the path to the faulty value, with
// indices from 0 as in bones[0].x, must stay.
TEST_F(GeneratorTest, FaultyDescriptionsNameTheFault) {
    struct Case {
        const char* description;
        const char* message;
    };
    // Some cases sit on an edge: two frames both at 5 show that starts must strictly increase, and
    // r of 1.5 shows that a fraction is refused, not rounded.
    const Case cases[] = {
        {R"({"name": )", "not JSON"},
        {R"({"bones": []})", "description.name is missing"},
        {R"({"name": "a", "bones": [{"name": "b", "x": "1"}]})", "bones[0].x must be a number"},
        {R"({"name": "a", "bones": [{"name": "b", "parent": "nobody"}]})", "unknown parent \"nobody\""},
        {R"({"name": "a", "bones": [{"name": "b", "displays": [{"sprite": "x"}]}]})",
         "bones[0].displays[0] needs \"frame\""},
        {R"({"name": "a", "bones": [{"name": "b", "color": {"r": 1.5}}]})", "bones[0].color.r must be an integer"},
        {R"({"name": "a", "movements": [{"name": "m", "bones": [{"name": "ghost"}]}]})", "unknown bone \"ghost\""},
        {R"({"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m", "bones": [{"name": "b",
             "frames": [{"at": 5}, {"at": 5}]}]}]})",
         "movements[0].bones[0].frames[1].at must be after"},
        {R"({"name": "a", "bones": [{"name": "b", "displays": [{"frame": "f.png"}]}], "movements": [{"name": "m",
             "bones": [{"name": "b", "frames": [{"display": 2}]}]}]})",
         "display 2 is not one of the bone's displays"},
        {R"({"name": "a", "sheet": {"name": "s", "frames": [{"name": "f.png"}]}})", "sheet.frames[0].size must be given"},
        {R"({"name": "a", "sheet": {"name": "s", "frames": [{"name": "f.png", "size": [2, 2], "shape": "star"}]}})",
         "sheet.frames[0].shape must be"},
        {R"({"name": "a", "sheet": {"name": "s", "frames": [{"name": "f.png", "size": [2]}]}})",
         "sheet.frames[0].size must be an array of 2 numbers"},
    };
    for (const Case& c : cases) {
        // Both outputs are new for each case, so a message left by the case before cannot satisfy
        // this one.
        armature_gen::Description description;
        std::string error;
        EXPECT_FALSE(armature_gen::parseDescription(c.description, description, error)) << c.description;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

// A frame lasts until the next one starts, so durations are differences of starts. Movement m
// gives no duration and takes 20, the start of its last frame; n states 30, which stretches its
// last frame.
TEST_F(GeneratorTest, KeyFrameTimingFollowsTheStartFrames) {
    armature_gen::Description d;
    std::string error;
    ASSERT_TRUE(armature_gen::parseDescription(R"({"name": "a", "bones": [{"name": "b"}], "movements": [
        {"name": "m", "bones": [{"name": "b", "frames": [{"at": 0}, {"at": 6}, {}, {"at": 20}]}]},
        {"name": "n", "duration": 30, "bones": [{"name": "b", "frames": [{"at": 4}, {"at": 10}]}]}]})",
                                               d, error))
        << error;
    EXPECT_EQ(d.movements[0].duration, 20);
    const armature_gen::Track& t = d.movements[0].tracks[0];
    EXPECT_EQ(t.frames[2].index, 7) << "a frame without a start follows the one before";
    // Starts are 0, 6, 7 and 20, which gives 6 - 0, 7 - 6 and 20 - 7. The last frame starts at the
    // movement's end, where nothing is left, and still lasts 1.
    const int durations[] = {6, 1, 13, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.frames[i].duration, durations[i]) << i;
    // 30 - 10 = 20: the stated duration, not the last start, closes this track.
    EXPECT_EQ(d.movements[1].tracks[0].frames[1].duration, 20) << "the last frame lasts to the movement's end";
}

TEST_F(GeneratorTest, TheSameDescriptionGivesTheSameBytes) {
    const std::filesystem::path folder = scratchFolder();
    // Each run is a process of its own writing to its own folder, so the second neither inherits
    // state from the first nor overwrites its files.
    for (const char* run : {"one", "two"}) {
        std::filesystem::create_directories(folder / run);
        const std::string command = std::string(GE_ARMATURE_GEN) + " --forms exportjson,json,xml,csb,csbz " +
                                    GE_SOURCE_DIR + "/tests/data/armature/knight.json " + (folder / run).string();
        const ge::test::CommandRun tool = ge::test::runCommand(command);
        ASSERT_TRUE(tool.exitedWith(0)) << tool.report;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "one")) {
        // Files are paired by name; one missing from the second folder reads as empty and so
        // differs from any twin that has content.
        EXPECT_EQ(readAll(entry.path()), readAll(folder / "two" / entry.path().filename())) << entry.path();
        ++files;
    }
    // Without this count the loop would also pass on an empty folder.
    EXPECT_EQ(files, 8);
}

// Output files take their names from the description: s from the sheet, a from the armature. Only
// the container's leading bytes are checked here, not its deciphered content.
TEST_F(GeneratorTest, KeyEnciphersTheTextureContainer) {
    const std::filesystem::path folder = scratchFolder();
    std::filesystem::create_directories(folder);
    const std::string description = writeFile(
        "d.json", R"({"name": "a", "sheet": {"name": "s", "frames": [{"name": "f.png", "size": [2, 2]}]}})");
    const std::string command = std::string(GE_ARMATURE_GEN) + " --forms exportjson --key 1,2,3,4 " + description +
                                " " + folder.string();
    const ge::test::CommandRun tool = ge::test::runCommand(command);
    ASSERT_TRUE(tool.exitedWith(0)) << tool.report;
    // A missing file reads as an empty string, for which substr(0, 4) is empty too, so the
    // comparison fails instead of throwing.
    EXPECT_EQ(readAll(folder / "s.pvr.gez").substr(0, 4), "GEZp");
    EXPECT_TRUE(std::filesystem::exists(folder / "a.ExportJson"));
    // Only the forms asked for are written.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.xml"));
    // An unknown form name must make the tool exit with a failure, not be skipped.
    const ge::test::CommandRun refused =
        ge::test::runCommand(std::string(GE_ARMATURE_GEN) + " --forms yaml " + description + " " + folder.string());
    EXPECT_TRUE(refused.exitedWithFailure()) << refused.report;
}

// Tests both sides of the limit: 256 bones are refused with the list's name and its count, 255 are
// accepted.
TEST_F(GeneratorTest, BinaryFormHoldsAtMost255EntriesPerList) {
    armature_gen::Description d;
    d.name = "a";
    d.bones.resize(256);
    for (size_t i = 0; i < d.bones.size(); ++i) d.bones[i].name = "b" + std::to_string(i);
    rapidjson::Document tree;
    armature_gen::buildTree(d, tree);
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(armature_gen::BinaryArmatureWriter::write(tree, false, bytes, error));
    EXPECT_NE(error.find("bone_data has 256 entries"), std::string::npos) << error;
    d.bones.resize(255);
    // The tree is rebuilt into the same document, so buildTree has to replace what was there;
    // bones left from the first build would keep the count above 255.
    armature_gen::buildTree(d, tree);
    EXPECT_TRUE(armature_gen::BinaryArmatureWriter::write(tree, false, bytes, error)) << error;
}

// Writes a small picture as PNG, has a description refer to it, and looks for the same pixels at
// the place the sheet gave the frame.
TEST_F(GeneratorTest, SkinsFromPngFilesKeepTheirSizeAndPixels) {
    armature_gen::Sheet picture;
    picture.width = 3;
    picture.height = 2;
    // Six pixels of four bytes, in rows from the top. The pixels with alpha 0 and 128 carry colour
    // as well, so multiplying colour by alpha on the way would show up as a difference.
    picture.rgba = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 0, 13, 14, 15, 128, 16, 17, 18, 255};
    std::vector<unsigned char> png;
    ASSERT_TRUE(armature_gen::pngImage(picture, png));
    writeFile("pictures/p.png", png.data(), png.size());

    armature_gen::Description d;
    std::string error;
    ASSERT_TRUE(armature_gen::parseDescription(R"({"name": "a", "sheet": {"name": "s", "frames": [
        {"name": "p.png", "image": "pictures/p.png"}, {"name": "q.png", "size": [4, 4], "fill": [9, 8, 7, 255]}]}})",
                                               d, error));
    // The image path in the description is relative to this folder, which the parsed text does not
    // contain, so it has to be set before buildSheet.
    d.folder = scratchFolder().string() + "/";
    armature_gen::Sheet sheet;
    ASSERT_TRUE(armature_gen::buildSheet(d, sheet, error)) << error;
    // The description gave no size for this frame; buildSheet writes the picture's size back into
    // the description.
    EXPECT_EQ(d.frames[0].width, 3);
    EXPECT_EQ(d.frames[0].height, 2);
    const armature_gen::PlacedFrame& p = sheet.frames[0];
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Both indices are row * width + column, times 4, plus the channel. For x 2, y 1,
                // c 3 the picture's index is (3 + 2) * 4 + 3 = 23, its last byte.
                EXPECT_EQ(sheet.rgba[((p.y + y) * sheet.width + p.x + x) * 4 + c], picture.rgba[(y * 3 + x) * 4 + c]);
            }
        }
    }
    // Frames do not overlap and stay inside the sheet.
    const armature_gen::PlacedFrame& q = sheet.frames[1];
    // Two rectangles are apart when one begins at or past the other's end on at least one axis;
    // touching edges count as apart.
    EXPECT_TRUE(q.x >= p.x + p.width || q.y >= p.y + p.height || p.x >= q.x + q.width || p.y >= q.y + q.height);
    EXPECT_LE(q.x + q.width, sheet.width);
    EXPECT_LE(q.y + q.height, sheet.height);
}

}  // namespace
}  // namespace armature::test
