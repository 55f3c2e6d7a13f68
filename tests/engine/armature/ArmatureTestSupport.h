#pragma once
// Reading armature documents in tests: each test starts and ends with an
// empty registry; documents are read through the reader's own entry points
// (JSON and XML text, binary bytes) or from files; binary documents are made
// from JSON text with the generator's writer.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"
#include "armature_gen/BinaryArmatureWriter.h"
#include "engine/sprites/SpriteTestSupport.h"

namespace armature::test {

inline ArmatureDataManager* registry() { return ArmatureDataManager::getInstance(); }

// Standard output written while `run` runs.
inline std::string logged(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// The binary form of a JSON document; fails the test when it cannot be made.
inline std::vector<unsigned char> binaryOf(const std::string& json, bool compressed = false) {
    rapidjson::Document tree;
    tree.Parse(json.c_str());
    EXPECT_FALSE(tree.HasParseError()) << json;
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(armature_gen::BinaryArmatureWriter::write(tree, compressed, bytes, error)) << error;
    return bytes;
}

class ArmatureReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArmatureDataManager::destroyInstance();
        std::filesystem::remove_all(scratchFolder());
    }
    void TearDown() override { ArmatureDataManager::destroyInstance(); }

    static LoadContext context(const std::string& filename) {
        LoadContext c;
        c.filename = filename;
        const size_t slash = filename.find_last_of('/');
        c.baseFilePath = slash == std::string::npos ? "" : filename.substr(0, slash + 1);
        return c;
    }

    static void readJson(const std::string& text, const std::string& filename = "test.json") {
        LoadContext c = context(filename);
        DataReaderHelper::getInstance()->addDataFromJsonCache(text, &c);
    }
    static void readXml(const std::string& text, const std::string& filename = "test.xml") {
        LoadContext c = context(filename);
        DataReaderHelper::getInstance()->addDataFromCache(text, &c);
    }
    static void readBinary(const std::vector<unsigned char>& bytes, const std::string& filename = "test.csb") {
        LoadContext c = context(filename);
        DataReaderHelper::getInstance()->addDataFromBinaryCache(bytes.data(), bytes.size(), &c);
    }

    static ArmatureData* armatureNamed(const std::string& name) { return registry()->getArmatureData(name); }
    static AnimationData* animationNamed(const std::string& name) { return registry()->getAnimationData(name); }
    static TextureData* textureNamed(const std::string& name) { return registry()->getTextureData(name); }

    // The first track of movement `movement` of animation "a" for bone `bone`.
    static MovementBoneData* track(const std::string& movement, const std::string& bone, const std::string& animation = "a") {
        AnimationData* data = animationNamed(animation);
        MovementData* m = data ? data->getMovement(movement) : nullptr;
        return m ? m->getMovementBoneData(bone) : nullptr;
    }

    static std::filesystem::path scratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string test = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : test) {
            if (c == '/') c = '_';
        }
        return std::filesystem::path(GE_BINARY_DIR) / "test_armature_scratch" / test;
    }

    // A file in a scratch folder of its own per test; returns its path.
    std::string writeFile(const std::string& name, const void* bytes, size_t size) {
        const std::filesystem::path path = scratchFolder() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        return path.string();
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        return writeFile(name, text.data(), text.size());
    }
};

// Tests that load sprite sheets, which need textures: the GL context, with
// the registry emptied before and after.
class ArmatureSheetTest : public ge::test::SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        ArmatureDataManager::destroyInstance();
    }
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        SpriteTest::TearDown();
    }
    // A file the build wrote from tests/data/armature/knight.json.
    static std::string fixture(const std::string& name) { return std::string(GE_ARMATURE_FIXTURES) + "/" + name; }
};

}  // namespace armature::test
