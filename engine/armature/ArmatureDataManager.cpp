/*
 * Keeps loaded armature, animation and texture records in three maps by name, along with a ledger
 * per data file of the names and sheets it added. addArmatureFileInfo opens the ledger entry and
 * starts the reader; the add methods write to the ledger as well as to their map.
 * removeArmatureFileInfo walks the ledger to undo this.
 */
#include "armature/ArmatureDataManager.h"

#include "armature/DataReaderHelper.h"
#include "armature/SpriteFrameCacheHelper.h"

namespace armature {

namespace {
ArmatureDataManager* s_sharedManager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_sharedManager) {
        s_sharedManager = new ArmatureDataManager();
        if (!s_sharedManager->init()) {
            delete s_sharedManager;
            s_sharedManager = nullptr;
        }
    }
    return s_sharedManager;
}

void ArmatureDataManager::destroyInstance() {
    SpriteFrameCacheHelper::purge();
    DataReaderHelper::purge();
    if (s_sharedManager) {
        ArmatureDataManager* manager = s_sharedManager;
        // The global is cleared before the release, so a getInstance call made during teardown
        // does not return the dying manager.
        s_sharedManager = nullptr;
        manager->release();
    }
}

ArmatureDataManager::~ArmatureDataManager() {
    // Covers a manager whose last reference is released elsewhere than in destroyInstance.
    if (s_sharedManager == this) s_sharedManager = nullptr;
}

bool ArmatureDataManager::init() {
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath, bool loadSheets) {
    addRelativeData(configFilePath);
    // Set before the reader starts, and it keeps this value until the next call.
    _autoLoadSpriteFile = loadSheets;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    // A copy: the removals below must not see the entry change.
    const RelativeData data = *getRelativeData(configFilePath);
    for (const std::string& name : data.armatures) removeArmatureData(name);
    for (const std::string& name : data.animations) removeAnimationData(name);
    for (const std::string& name : data.textures) removeTextureData(name);
    for (const std::string& plist : data.plistFiles) SpriteFrameCacheHelper::getInstance()->removeSpriteFrameFromFile(plist);
    _relativeDatas.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath) {
    // Adding the same id twice lists it twice, while the map holds one record for it.
    getRelativeData(configFilePath)->armatures.push_back(id);
    _armatureDatas.insert(id, armatureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) const { return _armatureDatas.at(id); }

void ArmatureDataManager::removeArmatureData(const std::string& id) { _armatureDatas.erase(id); }

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath) {
    getRelativeData(configFilePath)->animations.push_back(id);
    _animationDatas.insert(id, animationData);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) const { return _animationDatas.at(id); }

void ArmatureDataManager::removeAnimationData(const std::string& id) { _animationDatas.erase(id); }

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath) {
    getRelativeData(configFilePath)->textures.push_back(id);
    _textureDatas.insert(id, textureData);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) const { return _textureDatas.at(id); }

void ArmatureDataManager::removeTextureData(const std::string& id) { _textureDatas.erase(id); }

void ArmatureDataManager::addRelativeData(const std::string& configFilePath) {
    // emplace leaves an existing entry alone, so a repeated call does not lose the names already
    // listed.
    _relativeDatas.emplace(configFilePath, RelativeData());
}

RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) {
    // The pointer survives later insertions, because unordered_map does not move its elements on a
    // rehash, but it dies when the file's entry is erased.
    return &_relativeDatas[configFilePath];
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    // The sheet is listed on each call, so removing the file asks for its removal just as many
    // times.
    getRelativeData(configFilePath)->plistFiles.push_back(plistPath);
    SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

}  // namespace armature
