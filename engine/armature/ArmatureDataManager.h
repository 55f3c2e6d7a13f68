#pragma once
// The process-wide registry of loaded armature data: armatures, animations
// (named like their armatures) and texture regions by name, and per data
// file the names and sprite sheets it brought, so that a file unloads whole.
#include <string>
#include <unordered_map>
#include <vector>

#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/TextureData.h"
#include "base/Map.h"
#include "base/Ref.h"

namespace armature {

// What one data file registered, in registration order.
struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager : public ge::Ref {
public:
    static ArmatureDataManager* getInstance();
    // Drops the retained sprite frames, the reader and the registry.
    static void destroyInstance();

    ~ArmatureDataManager() override;

    virtual bool init();

    // Reads a data file (".xml", ".json", ".ExportJson" or ".csb") once and
    // registers what it holds, loading the sprite sheets it lists; without
    // `loadSheets` the sheets are left to the caller, who adds them to the
    // sprite-frame cache before an armature of the file is made (and may
    // let them go while none is shown).
    void addArmatureFileInfo(const std::string& configFilePath, bool loadSheets = true);
    // Removes everything the file registered and its sprite sheets; the file
    // may then be read again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    // Each add lists the name under the data file, then stores the record,
    // replacing (and releasing) one of the same name.
    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const;
    void removeArmatureData(const std::string& id);

    void addAnimationData(const std::string& id, AnimationData* animationData,
                          const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const;
    void removeAnimationData(const std::string& id);

    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const;
    void removeTextureData(const std::string& id);

    void addRelativeData(const std::string& configFilePath);
    // The file's entry, created empty when missing.
    RelativeData* getRelativeData(const std::string& configFilePath);

    // Lists the sheet under the data file and loads it with its texture.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const ge::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const ge::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const ge::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }
    bool hasRelativeData(const std::string& configFilePath) const { return _relativeDatas.count(configFilePath) != 0; }

protected:
    ArmatureDataManager() = default;

private:
    ArmatureDataManager(const ArmatureDataManager&) = delete;
    ArmatureDataManager& operator=(const ArmatureDataManager&) = delete;

    ge::Map<std::string, ArmatureData*> _armatureDatas;
    ge::Map<std::string, AnimationData*> _animationDatas;
    ge::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
};

}  // namespace armature
