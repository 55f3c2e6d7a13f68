// Each screen's list of pictures (its class's pictures(), which a change of
// screen loads and lets go) names every sheet and picture the screen and the
// panels it opens draw from, beside the sheets held for the whole run: with
// every sheet of the game loaded, the textures its sprites, nine-slice
// sprites, batches, stencils and armature skins show are all among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameScreenTest.h"
#include "app/GameContext.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "common/ScreenPictures.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"
#include "scene/ClippingNode.h"
#include "scene/ProtectedNode.h"
#include "scenes/ArenaScene.h"
#include "scenes/CreditScene.h"
#include "scenes/GameScene.h"
#include "scenes/GuideGameScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MenuScene.h"
#include "sprites/SpriteBatchNode.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Scale9Sprite.h"

namespace screens_test {
namespace {

// Walks a node's whole tree depth first and gathers the textures it draws from. The checks are
// separate ifs, not a chain, so a node of several kinds is looked at as each of them. Inner
// sprites, stencils, bone displays and protected children are followed on their own as well as the
// plain children; the set makes reaching a texture twice harmless. Nothing asks whether a node is
// visible, so hidden ones count too. A null node, such as an absent stencil or bone display, ends
// that branch.
void collectTextures(ge::Node* node, std::set<ge::Texture2D*>& textures) {
    if (!node) return;
    if (auto* sprite = dynamic_cast<ge::Sprite*>(node)) textures.insert(sprite->getTexture());
    if (auto* batch = dynamic_cast<ge::SpriteBatchNode*>(node)) textures.insert(batch->getTexture());
    if (auto* nineSlice = dynamic_cast<ge::ui::Scale9Sprite*>(node)) collectTextures(nineSlice->getSprite(), textures);
    if (auto* clip = dynamic_cast<ge::ClippingNode*>(node)) collectTextures(clip->getStencil(), textures);
    if (auto* skeleton = dynamic_cast<armature::Armature*>(node)) {
        for (const auto& bone : skeleton->getBoneDictionary()) collectTextures(bone.second->getDisplayRenderNode(), textures);
    }
    if (auto* holder = dynamic_cast<ge::ProtectedNode*>(node)) {
        for (ge::Node* child : holder->getProtectedChildren()) collectTextures(child, textures);
    }
    for (ge::Node* child : node->getChildren()) collectTextures(child, textures);
}

// loadEverything must run before drawnFrom, which can only name textures already entered in
// owners.
class ScreenPicturesListTest : public GameScreenTest {
protected:
    // Every sheet of the game's resources and the screens' pictures loaded,
    // each texture named by its sheet or picture.
    void loadEverything(const std::vector<std::string>& pictures) {
        std::vector<std::string> names = pictures;
        // Reads the top level of the directory only, and takes .plist files only: a picture that
        // is not a sheet enters names through the screens' lists alone.
        for (const auto& entry : std::filesystem::directory_iterator(GE_GAME_RESOURCE_DIR)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() == ".plist" && file != "font_files.plist") names.push_back(file);
        }
        all.show(names);
        // The loop below looks every texture up at once, so the load is given no time limit.
        all.load(std::numeric_limits<double>::infinity());
        director->getTextureCache()->endPreloading();
        ge::FileUtils* files = ge::FileUtils::getInstance();
        for (const std::string& name : names) {
            ge::Texture2D* texture = nullptr;
            // The size check keeps the subtraction from wrapping round on short names. For
            // "menu_wave0.plist", 16 characters, the comparison starts at 10 and covers the last
            // 6.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
                const ge::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(name));
                const ge::ValueMap& frames = ge::valueForKey(sheet, "frames").asValueMap();
                // The first frame stands for its whole sheet. A sheet without frames gives null
                // and fails the check below under its name.
                ge::SpriteFrame* frame = frames.empty()
                                             ? nullptr
                                             : ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                                   frames.begin()->first);
                texture = frame ? frame->getTexture() : nullptr;
            } else {
                texture = director->getTextureCache()->getTextureForKey(files->fullPathForFilename(name));
            }
            // A failure leaves this method at once, so owners never gets a null key.
            ASSERT_NE(texture, nullptr) << name;
            owners[texture] = name;
        }
        for (const std::string& file : app::GameContext::armatureFiles())
            armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(file, false);
    }

    // The sheets and pictures of the game's own files that the scene shows.
    std::set<std::string> drawnFrom(ge::Node* scene) const {
        std::set<ge::Texture2D*> textures;
        collectTextures(scene, textures);
        std::set<std::string> names;
        for (ge::Texture2D* texture : textures) {
            // A texture with no owner, a null one included, is dropped here, so it can't fail the
            // test.
            auto owner = owners.find(texture);
            if (owner != owners.end()) names.insert(owner->second);
        }
        return names;
    }

    ScreenPictures all;
    // Keyed by the texture's address, without holding a reference to it.
    std::map<ge::Texture2D*, std::string> owners;
};

// With everything loaded first, a screen that draws from a sheet missing from its own list still
// gets the texture, and the sheet is then reported by name. The check runs one way: a listed
// picture that is never drawn passes.
TEST_F(ScreenPicturesListTest, EveryScreenDrawsOnlyFromItsPicturesAndTheSheetsOfTheRun) {
    const struct {
        const char* name;
        // A function, so that each screen is made in its turn, after loadEverything, and not while
        // this table is built.
        std::function<BaseScene*()> make;
        std::vector<std::string> pictures;
        bool panels;  // it opens the settings and the collection
    } screens[] = {
        {"loading", [] { return LoadingScene::create(); }, LoadingScene::pictures(), false},
        {"menu", [] { return MenuScene::create(); }, MenuScene::pictures(), true},
        {"arena", [] { return ArenaScene::create(); }, ArenaScene::pictures(), true},
        {"game", [] { return GameScene::create(); }, GameScene::pictures(), false},
        {"tutorial game", [] { return GuideGameScene::create(); }, GuideGameScene::pictures(), false},
        {"credits", [] { return CreditScene::create(); }, CreditScene::pictures(), false},
    };
    std::vector<std::string> pictures;
    for (const auto& screen : screens) pictures.insert(pictures.end(), screen.pictures.begin(), screen.pictures.end());
    loadEverything(pictures);
    const std::vector<std::string>& shared = app::GameContext::sharedSheets();
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        BaseScene* scene = showScreen(screen.make());
        // Five frames of 0.1 s, so that what the screen adds in its first half second is in the
        // tree too.
        run(0.5f, 0.1f);
        if (screen.panels) {
            // Both panels are opened before the one walk below, which sees only the nodes present
            // at that moment.
            scene->showSettingBanner();
            scene->showCutiesBanner();
            run(1.0f, 0.1f);
        }
        const std::set<std::string> drawn = drawnFrom(scene);
        // Without this, a walk that found nothing would pass the loop below unchecked.
        EXPECT_GT(drawn.size(), 2u) << "the walk finds the screen's pictures";
        for (const std::string& name : drawn) {
            const bool listed = std::find(screen.pictures.begin(), screen.pictures.end(), name) != screen.pictures.end() ||
                                std::find(shared.begin(), shared.end(), name) != shared.end();
            EXPECT_TRUE(listed) << name << " is drawn but not in the list";
        }
    }
}

}  // namespace
}  // namespace screens_test
