#pragma once
// The process-wide registry of sprite frames by name, filled from
// sprite-sheet property lists (formats 0 to 3) or dictionaries of that
// shape. The cache holds one reference per frame; a frame held by nothing
// else counts as unused.
#include <set>
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "sprites/SpriteFrame.h"

namespace ge {

class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    // Loads a sheet once per name; the texture is "textureFileName" from the
    // metadata (beside the plist) or the plist's name with ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // The texture file of the sheet `dictionary` read from `plist`, as the
    // first form above finds it.
    static std::string sheetTextureFile(const ValueMap& dictionary, const std::string& plist);
    // Adds the frames of a sheet dictionary; names already cached are kept.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Drops frames held by nothing but the cache; forgets every loaded sheet
    // when at least one was dropped.
    void removeUnusedSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

    // The frame under the name or under the name it is an alias of; null
    // when unknown. The cache keeps its reference.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

protected:
    SpriteFrameCache();

private:
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    ValueMap readPlist(const std::string& plist) const;

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
};

}  // namespace ge
