/*
 * Registers sprite sheets with the shared sprite-frame cache and holds its own references to their
 * frames, filed under the sheet's path. Adding fills the cache first, because the retaining step
 * looks the frames up there by name. The path string is the key, so a release has to use the same
 * spelling as the add. The destructor drops whatever is still held.
 */
#include "armature/SpriteFrameCacheHelper.h"

#include "files/FileUtils.h"
#include "sprites/SpriteFrameCache.h"

namespace armature {

namespace {
SpriteFrameCacheHelper* s_instance = nullptr;
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCacheHelper();
    return s_instance;
}

void SpriteFrameCacheHelper::purge() {
    delete s_instance;
    s_instance = nullptr;
}

SpriteFrameCacheHelper::~SpriteFrameCacheHelper() {
    for (auto& entry : _usingSpriteFrames) {
        for (ge::SpriteFrame* frame : entry.second) {
            if (frame) frame->release();
        }
    }
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath) {
    ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    retainSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::removeSpriteFrameFromFile(const std::string& plistPath) {
    ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    // The references held here outlast the cache's own removal, so they go last.
    releaseSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::retainSpriteFrames(const std::string& plistPath) {
    // A second add of the same path takes no new references, so one release undoes any number of
    // adds.
    if (_usingSpriteFrames.count(plistPath)) return;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const ge::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<ge::SpriteFrame*> frames;
    const auto found = sheet.find("frames");
    if (found != sheet.end() && found->second.getType() == ge::Value::Type::MAP) {
        ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
        for (const auto& entry : found->second.asValueMap()) {
            ge::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (frame) frame->retain();
            // A null is stored too; both release loops test for it.
            frames.push_back(frame);
        }
    }
    // A sheet without a "frames" map is recorded with an empty list, so it counts as retained
    // until it is released.
    _usingSpriteFrames.emplace(plistPath, std::move(frames));
}

void SpriteFrameCacheHelper::releaseSpriteFrames(const std::string& plistPath) {
    const auto found = _usingSpriteFrames.find(plistPath);
    if (found == _usingSpriteFrames.end()) return;
    for (ge::SpriteFrame* frame : found->second) {
        if (frame) frame->release();
    }
    _usingSpriteFrames.erase(found);
}

}  // namespace armature
