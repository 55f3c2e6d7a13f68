// The registry: files read once by path and extension, what each file
// registered, unloading a file whole, and the sprite frames armature files
// keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "armature/SpriteFrameCacheHelper.h"
#include "engine/armature/ArmatureTestSupport.h"

namespace armature::test {
namespace {

using RegistryTest = ArmatureReaderTest;
using Names = std::vector<std::string>;

// Makes a document with one armature, one animation of the same name and one texture. An empty
// texture name becomes the armature's name plus "_t": jsonFile("a") registers "a" twice, as
// armature and as animation, and the texture "a_t". The names are pasted in unescaped, so they
// must hold no quotes or backslashes.
std::string jsonFile(const std::string& armature, const std::string& texture = "") {
    return R"({"armature_data": [{"name": ")" + armature + R"("}], "animation_data": [{"name": ")" + armature +
           R"("}], "texture_data": [{"name": ")" + (texture.empty() ? armature + "_t" : texture) + R"("}]})";
}

TEST_F(RegistryTest, ExtensionChoosesTheReader) {
    const std::string json = jsonFile("a");
    const std::string xml = R"(<skeleton><armatures><armature name="a"/></armatures></skeleton>)";
    const std::vector<unsigned char> binary = binaryOf(R"({"armature_data": [{"v": "", "version": 2, "name": "a"}]})");
    struct Case {
        const char* file;
        std::string contents;
        bool reads;
    };
    // The extension is matched by exact case and taken from the end of the name: "a.JSON" and
    // "a.XML" find no reader, a bare "json" has no extension at all, and "a.json.bak" goes by what
    // follows its last dot.
    const Case cases[] = {
        {"a.json", json, true},
        {"a.ExportJson", json, true},
        {"a.xml", xml, true},
        {"a.csb", std::string(binary.begin(), binary.end()), true},
        {"a.JSON", json, false},
        {"a.exportjson", json, false},
        {"a.XML", xml, false},
        {"json", json, false},
        {"a.json.bak", json, false},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty registry. Otherwise the "a" of an earlier row would still
        // be found and a file that was not read would look as if it had been.
        ArmatureDataManager::destroyInstance();
        registry()->addArmatureFileInfo(writeFile(c.file, c.contents));
        EXPECT_EQ(armatureNamed("a") != nullptr, c.reads) << c.file;
    }
}

TEST_F(RegistryTest, AFileIsReadOnceUntilUnloaded) {
    const std::string path = writeFile("once.json", jsonFile("a"));
    registry()->addArmatureFileInfo(path);
    // The same path now holds other contents. The registry goes by the path and not by what is in
    // the file, so the next call must not bring in "b".
    writeFile("once.json", jsonFile("b"));
    registry()->addArmatureFileInfo(path);
    EXPECT_EQ(armatureNamed("b"), nullptr);
    EXPECT_EQ(registry()->getRelativeData(path)->armatures, Names{"a"});

    // Unloading also forgets that the path was read, which is why the call below opens the file
    // again and finds the contents written second.
    registry()->removeArmatureFileInfo(path);
    EXPECT_EQ(armatureNamed("a"), nullptr);
    registry()->addArmatureFileInfo(path);
    EXPECT_NE(armatureNamed("b"), nullptr);
}

TEST_F(RegistryTest, AMissingFileReadsNothingButCountsAsRead) {
    // The result is a path ending in "late.json-missing.json". It lies in the folder the test may
    // write to and still ends in ".json", so a reader is chosen and the failure comes from opening
    // the file, not from its extension.
    const std::string path = writeFile("late.json", "") + "-missing.json";
    const std::string out = logged([&] { registry()->addArmatureFileInfo(path); });
    EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
    // The file exists from here on, with valid contents. The path was marked as read by the failed
    // attempt, so a caller who wants a retry has to unload it first.
    std::filesystem::copy_file(writeFile("late.json", jsonFile("a")), path);
    registry()->addArmatureFileInfo(path);
    EXPECT_EQ(armatureNamed("a"), nullptr);
}

TEST_F(RegistryTest, UnloadingAFileRemovesExactlyWhatItAdded) {
    const std::string first = writeFile("first.json", jsonFile("a"));
    const std::string second = writeFile("second.json", jsonFile("b"));
    registry()->addArmatureFileInfo(first);
    registry()->addArmatureFileInfo(second);
    // The record belongs to the registry and goes when the file is unloaded, so everything that
    // needs this pointer is checked before the removal below.
    const RelativeData* relative = registry()->getRelativeData(first);
    EXPECT_EQ(relative->armatures, Names{"a"});
    EXPECT_EQ(relative->animations, Names{"a"});
    EXPECT_EQ(relative->textures, Names{"a_t"});
    EXPECT_TRUE(relative->plistFiles.empty());

    registry()->removeArmatureFileInfo(first);
    EXPECT_EQ(armatureNamed("a"), nullptr);
    EXPECT_EQ(animationNamed("a"), nullptr);
    EXPECT_EQ(textureNamed("a_t"), nullptr);
    // Both files were read into the same maps. The second file's three records show that unloading
    // works from the first file's own list of names and does not clear the maps.
    EXPECT_NE(armatureNamed("b"), nullptr);
    EXPECT_NE(animationNamed("b"), nullptr);
    EXPECT_NE(textureNamed("b_t"), nullptr);
    EXPECT_FALSE(registry()->hasRelativeData(first));
    EXPECT_TRUE(registry()->hasRelativeData(second));
}

TEST_F(RegistryTest, TheLaterFileOfTwoWithOneNameWins) {
    const std::string first = writeFile("first.json", jsonFile("same", "t1"));
    const std::string second = writeFile("second.json", jsonFile("same", "t2"));
    registry()->addArmatureFileInfo(first);
    // Kept only to compare addresses. The second load puts a new record under the same name, so
    // the old one must not be read through this pointer afterwards.
    ArmatureData* firstRecord = armatureNamed("same");
    registry()->addArmatureFileInfo(second);
    EXPECT_NE(armatureNamed("same"), firstRecord);
    EXPECT_EQ(registry()->getRelativeData(first)->armatures, Names{"same"});
    EXPECT_EQ(registry()->getRelativeData(second)->armatures, Names{"same"});
    // The names are the file's to remove, whoever registered them last.
    registry()->removeArmatureFileInfo(first);
    EXPECT_EQ(armatureNamed("same"), nullptr);
    // Only names on the first file's list go. Its list is "same" and "t1", so "t2" stays, and the
    // second file is left with its texture but without its armature.
    EXPECT_EQ(textureNamed("t1"), nullptr);
    EXPECT_NE(textureNamed("t2"), nullptr);
}

TEST_F(RegistryTest, UnloadingAnUnknownFileChangesNothing) {
    registry()->addArmatureFileInfo(writeFile("known.json", jsonFile("a")));
    // This path was never added, so there is no list of names to work through. The call must
    // neither fail nor create an entry for the path, which the last check looks for.
    registry()->removeArmatureFileInfo("never/loaded.json");
    EXPECT_NE(armatureNamed("a"), nullptr);
    EXPECT_FALSE(registry()->hasRelativeData("never/loaded.json"));
}

TEST_F(RegistryTest, DestroyingTheRegistryLeavesAFreshOne) {
    registry()->addArmatureFileInfo(writeFile("a.json", jsonFile("a")));
    EXPECT_TRUE(registry()->isAutoLoadSpriteFile());
    ArmatureDataManager::destroyInstance();
    // The flag belongs to the instance: it was set after the file was read, and the registry made
    // after destroyInstance() starts with it off.
    EXPECT_FALSE(registry()->isAutoLoadSpriteFile());
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
    // The list of read paths went too.
    registry()->addArmatureFileInfo(writeFile("a.json", jsonFile("a")));
    EXPECT_NE(armatureNamed("a"), nullptr);
}

TEST_F(RegistryTest, RecordsAreHeldByTheRegistryAlone) {
    registry()->addArmatureFileInfo(writeFile("a.json", R"({"armature_data": [{"name": "a", "bone_data": [{"name": "b"}]}]})"));
    // One reference is the registry's own. A reader that kept the reference it created the record
    // with would leave 2 here, and the record would outlive its removal.
    EXPECT_EQ(armatureNamed("a")->getReferenceCount(), 1u);
    EXPECT_EQ(armatureNamed("a")->getBoneData("b")->getReferenceCount(), 1u);
}

// Sprite sheets need textures, so these run on the GL context.
using RegistrySheetTest = ArmatureSheetTest;

TEST_F(RegistrySheetTest, FramesOfASheetAreRetainedOnce) {
    SpriteFrameCacheHelper* helper = SpriteFrameCacheHelper::getInstance();
    helper->addSpriteFrameFromFile(fixture("knight0.plist"), fixture("knight0.png"));
    helper->addSpriteFrameFromFile(fixture("knight0.plist"), fixture("knight0.png"));
    // Empties the autorelease pool first, so that references waiting there are not counted below.
    drainPool();
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png");
    ASSERT_NE(frame, nullptr);
    // One reference is the frame cache's and one the helper's. Adding the sheet a second time must
    // not add another, as removal gives back only one for each holder.
    EXPECT_EQ(frame->getReferenceCount(), 2u);
    // The test's own reference brings the count to 3 and keeps the frame alive through the
    // removal. Afterwards 1 is left, which shows that the cache and the helper both let go.
    frame->retain();
    helper->removeSpriteFrameFromFile(fixture("knight0.plist"));
    EXPECT_EQ(frame->getReferenceCount(), 1u);
    frame->release();
}

TEST_F(RegistrySheetTest, SheetListEndsAtAnEntryThatIsNoString) {
    const std::filesystem::path folder = dir / "art";
    std::filesystem::create_directories(folder);
    // Only the plist and the .pvr.gez are copied. The config names knight0.png, which is not in
    // the folder, and the sheet is still expected to load.
    for (const char* file : {"knight0.plist", "knight0.pvr.gez"}) std::filesystem::copy_file(fixture(file), folder / file);
    const std::string path = writeText("art/sheets.json", R"({"armature_data": [{"name": "a"}],
                                                              "config_file_path": ["knight0.png", 5, "other.png"]})");
    ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    // The plist's path comes from the picture's name, with the extension changed and the config
    // file's folder in front. The number 5 ends the list, so "other.png" leaves no entry.
    EXPECT_EQ(ArmatureDataManager::getInstance()->getRelativeData(path)->plistFiles,
              Names{(folder / "knight0.plist").string()});
    EXPECT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("sword.png"), nullptr);
}

}  // namespace
}  // namespace armature::test
