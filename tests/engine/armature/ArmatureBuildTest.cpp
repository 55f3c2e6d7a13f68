// Building armatures: by name (registered, empty, unknown), bones made after
// their parents whatever the data's order, changes of the bone tree, and an
// armature that outlives the file it was built from.
#include <gtest/gtest.h>

#include "armature/Armature.h"
#include "armature/DisplayManager.h"
#include "engine/armature/ArmaturePlayTestSupport.h"

namespace armature::test {
namespace {

// Goes through the three outcomes of create(): data found, no name given, and a name that is not
// loaded. Even the last returns a usable node without bones, so callers get no null to tell them
// that the name was wrong; only the log does.
TEST_F(ArmaturePlayTest, CreatedByName) {
    ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("knight.ExportJson"));
    struct Case {
        const char* name;
        const char* nodeName;
        int bones;
        const char* log;  // expected in the log, or empty
    };
    const Case cases[] = {
        {"knight", "knight", 5, ""},
        {"", "new_armature", 0, ""},
        {"ghost", "ghost", 0, "Armature: no armature named \"ghost\" is loaded; it has no bones"},
    };
    for (const Case& c : cases) {
        Armature* armature = nullptr;
        // Creation, playing and two steps all run inside the capture, since the messages come from
        // different stages. An armature without bones must get through all of them and only log
        // that it has no movement to play.
        const std::string log = logged([&] {
            armature = Armature::create(c.name);
            armature->getAnimation()->playWithIndex(0);
            stepFrames(armature, 2);
        });
        ASSERT_NE(armature, nullptr) << c.name;
        EXPECT_EQ(armature->getName(), c.nodeName);
        EXPECT_EQ(armature->getBoneDictionary().size(), c.bones) << c.name;
        EXPECT_EQ(armature->getChildrenCount(), c.bones) << c.name;
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        if (c.bones == 0) {
            EXPECT_NE(log.find("no movement at index 0"), std::string::npos) << log;
        }
    }
    // The registry is read after the loop because creating an armature can change it: the unnamed
    // one leaves both armature and animation data behind under its default name.
    ArmatureDataManager* registry = ArmatureDataManager::getInstance();
    EXPECT_NE(registry->getArmatureData("new_armature"), nullptr) << "an unnamed armature registers its empty data";
    EXPECT_NE(registry->getAnimationData("new_armature"), nullptr);
    EXPECT_EQ(registry->getArmatureData("ghost"), nullptr) << "an unknown name registers nothing";
}

// Children listed before their parents.
const char* const kLeg = R"({"name": "leg",
  "bones": [{"name": "toe", "parent": "foot"}, {"name": "foot", "parent": "knee"}, {"name": "knee", "parent": "hip"},
            {"name": "hip"}, {"name": "tail", "parent": "hip"}],
  "movements": [{"name": "m", "duration": 10, "bones": [
    {"name": "hip", "frames": [{"at": 0, "display": -1}]}, {"name": "knee", "frames": [{"at": 0, "display": -1}]}]}]})";

TEST_F(ArmaturePlayTest, BonesHangBelowTheirParentsWhateverTheOrder) {
    registerForm(kLeg);
    Armature* armature = Armature::create("leg");
    struct Case {
        const char* bone;
        const char* parent;  // empty: a top bone
    };
    // The bones form two trees. The node tree is flat, with each bone directly below the armature,
    // while the bone tree has the nesting hip, knee, foot, toe, with tail also below hip.
    const Case cases[] = {{"hip", ""}, {"knee", "hip"}, {"tail", "hip"}, {"foot", "knee"}, {"toe", "foot"}};
    for (const Case& c : cases) {
        Bone* bone = armature->getBone(c.bone);
        ASSERT_NE(bone, nullptr) << c.bone;
        Bone* parent = bone->getParentBone();
        EXPECT_EQ(parent ? parent->getName() : "", c.parent) << c.bone;
        EXPECT_EQ(bone->getParent(), armature) << "every bone is a node child of the armature";
        if (parent) {
            EXPECT_TRUE(parent->getChildBones().contains(bone)) << c.bone;
        }
    }
    ASSERT_EQ(armature->getTopBoneList().size(), 1);
    EXPECT_EQ(armature->getTopBoneList().at(0)->getName(), "hip");

    // A parent moves every bone below it.
    Bone* toe = armature->getBone("toe");
    // The step of 0 seconds lets no animation time pass, so only the transforms are passed down.
    // The bones between hip and toe add no offset, so toe lands on exactly hip's (3, 4), found in
    // elements 12 and 13, the matrix's translation.
    armature->getBone("hip")->setPosition(ge::Vec2(3, 4));
    armature->getBone("hip")->setTransformDirty(true);
    armature->update(0);
    EXPECT_FLOAT_EQ(toe->getNodeToArmatureTransform().m[12], 3.0f);
    EXPECT_FLOAT_EQ(toe->getNodeToArmatureTransform().m[13], 4.0f);

    // Detached from its parent, a bone is in no list and no longer updated.
    Bone* foot = armature->getBone("foot");
    // An empty parent name detaches the bone without making it a top bone. The whole branch then
    // stands still: hip moves on to (9, 9), but toe, still below foot, keeps its 3.
    armature->changeBoneParent(foot, "");
    EXPECT_EQ(foot->getParentBone(), nullptr);
    EXPECT_FALSE(armature->getBone("knee")->getChildBones().contains(foot));
    EXPECT_FALSE(armature->getTopBoneList().contains(foot));
    armature->getBone("hip")->setPosition(ge::Vec2(9, 9));
    armature->getBone("hip")->setTransformDirty(true);
    armature->update(0);
    EXPECT_FLOAT_EQ(toe->getNodeToArmatureTransform().m[12], 3.0f);

    armature->changeBoneParent(foot, "tail");
    EXPECT_EQ(foot->getParentBone(), armature->getBone("tail"));
    // The flag asks for the bones below to be removed too, and toe loses its parent bone. The
    // count of node children still falls only by one, from five to four.
    armature->removeBone(foot, true);
    EXPECT_EQ(armature->getBone("foot"), nullptr);
    EXPECT_EQ(toe->getParentBone(), nullptr) << "removed with its children";
    EXPECT_FALSE(armature->getBone("tail")->getChildBones().contains(foot));
    EXPECT_EQ(armature->getChildrenCount(), 4);
}

TEST_F(ArmaturePlayTest, BonesTheFirstMovementLeavesAloneShowNothing) {
    ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("knight.ExportJson"));
    Armature* armature = Armature::create("knight");
    // "idle" animates body, head, arm and sword, each from display 0.
    for (const char* name : {"body", "head", "arm", "sword"}) {
        EXPECT_EQ(armature->getBone(name)->getDisplayManager()->getCurrentDisplayIndex(), 0) << name;
        EXPECT_NE(armature->getBone(name)->getDisplayRenderNode(), nullptr) << name;
    }
    // "idle" has nothing for this bone, so its display index is -1, which stands for no display,
    // and there is no node to draw.
    EXPECT_EQ(armature->getBone("shadow")->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(armature->getBone("shadow")->getDisplayRenderNode(), nullptr);
    // The content box covers the drawn skins; the position stays the origin.
    EXPECT_GT(armature->getContentSize().width, 0);
    EXPECT_EQ(armature->getAnchorPointInPoints().x, armature->getContentSize().width * armature->getAnchorPoint().x);
    // The content size is above zero here, yet it adds no offset to the transform: the translation
    // is 0 on both axes.
    EXPECT_FLOAT_EQ(armature->getNodeToParentTransform().m[12], 0.0f);
    EXPECT_FLOAT_EQ(armature->getNodeToParentTransform().m[13], 0.0f);
}

// The armature must keep its own hold on the data it was built from, since the registry drops its
// records when the file is removed.
TEST_F(ArmaturePlayTest, AnArmatureOutlivesItsUnloadedFile) {
    const std::string path = fixture("knight.ExportJson");
    ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    ge::Scene* scene = runScene();
    // This has to come before the removal, because create() looks the name up in the registry.
    Armature* armature = Armature::create("knight");
    scene->addChild(armature);
    armature->getAnimation()->play("attack");

    ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
    // Without this check the rest would prove nothing, as the data might still be kept alive by
    // the registry.
    ASSERT_EQ(ArmatureDataManager::getInstance()->getArmatureData("knight"), nullptr);
    for (int i = 0; i < 30; ++i) pass();
    ASSERT_NE(armature->getArmatureData(), nullptr);
    EXPECT_EQ(armature->getArmatureData()->name, "knight");
    // Changing to another movement needs the animation data as well, so this shows that it too
    // survived the removal.
    armature->getAnimation()->play("idle");
    for (int i = 0; i < 30; ++i) pass();
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "idle");
}

}  // namespace
}  // namespace armature::test
