#pragma once
// Loads the sprite sheets that armature files list and keeps one extra
// reference on each of their frames while the file is loaded, so that skins
// keep their frames even when other code prunes the sprite-frame cache.
#include <map>
#include <string>
#include <vector>

#include "sprites/SpriteFrame.h"

namespace armature {

class SpriteFrameCacheHelper {
public:
    static SpriteFrameCacheHelper* getInstance();
    // Releases every retained frame and forgets the instance.
    static void purge();

    // Adds the sheet to the sprite-frame cache with that texture, then
    // retains its frames.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
    // Removes the sheet's frames from the cache and releases them.
    void removeSpriteFrameFromFile(const std::string& plistPath);

    // Retains, once per sheet, the cached frame of every name the sheet's
    // "frames" dictionary lists (null for a name the cache does not know).
    void retainSpriteFrames(const std::string& plistPath);
    void releaseSpriteFrames(const std::string& plistPath);

    ~SpriteFrameCacheHelper();

private:
    SpriteFrameCacheHelper() = default;
    SpriteFrameCacheHelper(const SpriteFrameCacheHelper&) = delete;
    SpriteFrameCacheHelper& operator=(const SpriteFrameCacheHelper&) = delete;

    std::map<std::string, std::vector<ge::SpriteFrame*>> _usingSpriteFrames;
};

}  // namespace armature
