// Each of the game's armatures, made by name from its file the way the
// screens make it, plays its first movement for a few frames on a running
// scene without a complaint from the armature runtime, and draws.
#include <gtest/gtest.h>

#include <string>

#include "app/GameContext.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "base/ZipUtils.h"
#include "model/TextureKey.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "sprites/SpriteFrameCache.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {

// Plays every armature file the game lists on one shared scene. The key, the premultiplied flag
// and the search path are set first, since the files and their sheets are found and read through
// them. One loop takes each file through loading, creation, play and two passes, then checks the
// captured output, the bones, the movement and the draw count. TearDown drops the shared caches.
class GameArmatureTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ZipUtils::setEncryptionKey(kGameTextureKey[0], kGameTextureKey[1], kGameTextureKey[2], kGameTextureKey[3]);
        Image::setPVRImagesHavePremultipliedAlpha(true);
        FileUtils::getInstance()->setSearchPaths({GE_GAME_RESOURCE_DIR});
    }
    void TearDown() override {
        armature::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        FileUtils::getInstance()->setSearchPaths({});
        RenderTest::TearDown();
    }
};

TEST_F(GameArmatureTest, EveryArmatureIsMadeByNameAndPlays) {
    Scene* scene = runScene();
    for (const std::string& file : app::GameContext::armatureFiles()) {
        const std::string name = file.substr(0, file.find('.'));
        SCOPED_TRACE(name);
        // Capturing starts before the file is loaded, so complaints from loading, creation and
        // both passes all land in the log. gtest allows one stdout capture at a time, so it has to
        // end below before the next file begins.
        testing::internal::CaptureStdout();
        armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
        armature::Armature* armature = armature::Armature::create(name);
        armature->getAnimation()->playWithIndex(0, -1, -1);
        scene->addChild(armature);
        renderer->clearDrawStats();
        pass();
        pass();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(log.empty()) << log;
        EXPECT_GT(armature->getBoneDictionary().size(), 0);
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(),
                  armature->getAnimation()->getAnimationData()->movementNames.front());
        EXPECT_TRUE(armature->getAnimation()->isRunning());
        EXPECT_GT(renderer->getDrawnBatches(), 0) << "its skins draw";
        // Taken off the scene so that it adds no batches to the next armature's count.
        armature->removeFromParent();
    }
}

}  // namespace
}  // namespace ge::test
