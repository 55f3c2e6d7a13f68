#pragma once
// Playing armatures in tests: armatures described in the generator's format
// (tools/armature_gen/README.md), registered from any file form in memory or
// written with their sprite sheet by the generator and loaded as files; a
// recorder of movement and frame events; stepping by whole frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"
#include "armature_gen/ArmatureDescription.h"
#include "armature_gen/ArmatureFiles.h"
#include "engine/armature/ArmatureTestSupport.h"
#include "support/ChildProcess.h"

namespace armature::test {

// One frame of the armature timeline, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

inline void stepFrames(Armature* armature, int frames) {
    for (int i = 0; i < frames; ++i) armature->update(kFrame);
}

// "frame <event> <origin> <current>" and "<START|COMPLETE|LOOP_COMPLETE> <movement>", in delivery order.
class EventLog {
public:
    void listen(Armature* armature) {
        armature->getAnimation()->setFrameEventCallFunc([this](Bone*, const std::string& name, int origin, int current) {
            lines.push_back("frame " + name + " " + std::to_string(origin) + " " + std::to_string(current));
        });
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& movement) {
                static const char* const kNames[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
                lines.push_back(std::string(kNames[static_cast<int>(type)]) + " " + movement);
            });
    }
    // The lines logged since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
};

class ArmaturePlayTest : public ArmatureSheetTest {
protected:
    static armature_gen::Description describe(const std::string& text) {
        armature_gen::Description description;
        std::string error;
        EXPECT_TRUE(armature_gen::parseDescription(text, description, error)) << error;
        return description;
    }

    // Registers the described armature as read from the form's bytes (no
    // sprite sheet is loaded).
    static void registerForm(const std::string& text, armature_gen::Form form = armature_gen::Form::EXPORT_JSON) {
        const armature_gen::Description description = describe(text);
        std::vector<unsigned char> bytes;
        std::string error;
        std::vector<std::string> notes;
        ASSERT_TRUE(armature_gen::fileBytes(description, form, bytes, error, notes)) << error;
        LoadContext context;
        context.filename = armature_gen::fileName(description.name, form);
        DataReaderHelper* reader = DataReaderHelper::getInstance();
        switch (form) {
        case armature_gen::Form::XML:
            reader->addDataFromCache(std::string(bytes.begin(), bytes.end()), &context);
            break;
        case armature_gen::Form::BINARY:
        case armature_gen::Form::BINARY_COMPRESSED:
            reader->addDataFromBinaryCache(bytes.data(), bytes.size(), &context);
            break;
        default:
            reader->addDataFromJsonCache(std::string(bytes.begin(), bytes.end()), &context);
            break;
        }
    }

    // Writes the description's files and sheet with the generator into a
    // scratch folder and loads the ExportJson file with its sheet; returns
    // the folder.
    std::filesystem::path generateAndLoad(const std::string& text, const std::string& forms = "exportjson") {
        const armature_gen::Description description = describe(text);
        const std::filesystem::path folder = dir / "generated";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / (description.name + "_description.json");
        writeText(std::filesystem::relative(file, dir).string(), text);
        const std::string command = std::string(GE_ARMATURE_GEN) + " --quiet --forms " + forms + " " + file.string() +
                                    " " + folder.string();
        const ge::test::CommandRun tool = ge::test::runCommand(command);
        EXPECT_TRUE(tool.exitedWith(0)) << tool.report;
        if (forms.find("exportjson") != std::string::npos) {
            ArmatureDataManager::getInstance()->addArmatureFileInfo((folder / (description.name + ".ExportJson")).string());
        }
        return folder;
    }
};

}  // namespace armature::test
