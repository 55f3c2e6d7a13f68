/*
 * Builds named sprite frames from sheet dictionaries and serves them by name or alias. Loads that
 * start from a file settle the texture first, read the property list, pass both to
 * addSpriteFramesWithDictionary and only then record the sheet name, which turns a repeated load
 * into an early return. Aliases live in their own map from alias to frame name, so a lookup may
 * take two steps. The removal methods drop frames, and the two that also forget sheet names make
 * those sheets loadable again.
 */
#include "sprites/SpriteFrameCache.h"

#include <cmath>

#include "base/GeometryStrings.h"
#include "base/Log.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

SpriteFrameCache* s_sharedCache = nullptr;

float number(const ValueMap& map, const char* key) { return valueForKey(map, key).asFloat(); }
std::string text(const ValueMap& map, const char* key) { return valueForKey(map, key).asString(); }

struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
};

// Reads one frame dictionary; false for a format this cache does not know.
bool readFrame(int format, const ValueMap& frame, FrameGeometry& out) {
    switch (format) {
        case 0:
            // Format 0 stores each number under its own key; the later formats pack them into
            // strings that the geometry parsers split.
            out.rect = Rect(number(frame, "x"), number(frame, "y"), number(frame, "width"), number(frame, "height"));
            out.offset = Vec2(number(frame, "offsetX"), number(frame, "offsetY"));
            // The sign of the original size is dropped, so a stored -64 gives a width of 64.
            out.sourceSize = Size(static_cast<float>(std::abs(valueForKey(frame, "originalWidth").asInt())),
                                  static_cast<float>(std::abs(valueForKey(frame, "originalHeight").asInt())));
            return true;
        case 1:
        case 2:
            out.rect = RectFromString(text(frame, "frame"));
            // Format 1 shares this branch but never rotates, even when its dictionary has a
            // "rotated" key.
            out.rotated = format == 2 && valueForKey(frame, "rotated").asBool();
            out.offset = PointFromString(text(frame, "offset"));
            out.sourceSize = SizeFromString(text(frame, "sourceSize"));
            return true;
        case 3: {
            const Size spriteSize = SizeFromString(text(frame, "spriteSize"));
            const Rect textureRect = RectFromString(text(frame, "textureRect"));
            // Only the origin comes from "textureRect"; the width and height are those of
            // "spriteSize".
            out.rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            out.offset = PointFromString(text(frame, "spriteOffset"));
            out.sourceSize = SizeFromString(text(frame, "spriteSourceSize"));
            out.rotated = valueForKey(frame, "textureRotated").asBool();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // The reference made by new belongs to s_sharedCache and is given up in destroyInstance.
    if (!s_sharedCache) s_sharedCache = new SpriteFrameCache();
    return s_sharedCache;
}

void SpriteFrameCache::destroyInstance() {
    if (!s_sharedCache) return;
    SpriteFrameCache* cache = s_sharedCache;
    // Cleared before the release, so that a getInstance call made during destruction cannot return
    // the dying object.
    s_sharedCache = nullptr;
    cache->release();
}

SpriteFrameCache::SpriteFrameCache() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache() {
    _loadedFileNames.clear();
    _spriteFramesAliases.clear();
    _spriteFrames.clear();
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    const ValueMap& metadata = valueForKey(dictionary, "metadata").asValueMap();
    const int format = valueForKey(metadata, "format").asInt();
    const ValueMap& frames = valueForKey(dictionary, "frames").asValueMap();
    for (const auto& item : frames) {
        const std::string& name = item.first;
        // The first sheet to bring a name wins. The skip comes before the alias step, so a skipped
        // frame registers no aliases from this dictionary either.
        if (_spriteFrames.at(name)) continue;
        const ValueMap& frame = item.second.asValueMap();
        FrameGeometry g;
        if (!readFrame(format, frame, g)) continue;
        if (format == 3) {
            for (const Value& alias : valueForKey(frame, "aliases").asValueVector()) {
                // An alias seen again is pointed at the newer frame name. The map stores the name
                // and not the frame, so the alias holds no reference that would keep the frame in
                // use.
                _spriteFramesAliases[alias.asString()] = Value(name);
            }
        }
        _spriteFrames.insert(name, SpriteFrame::createWithTexture(texture, g.rect, g.rotated, g.offset, g.sourceSize));
    }
}

ValueMap SpriteFrameCache::readPlist(const std::string& plist) const {
    FileUtils* files = FileUtils::getInstance();
    return files->getValueMapFromFile(files->fullPathForFilename(plist));
}

std::string SpriteFrameCache::sheetTextureFile(const ValueMap& dictionary, const std::string& plist) {
    const std::string textureFileName =
        valueForKey(valueForKey(dictionary, "metadata").asValueMap(), "textureFileName").asString();
    if (!textureFileName.empty()) return FileUtils::getInstance()->fullPathFromRelativeFile(textureFileName, plist);
    // Without a name in the metadata, the part after the last dot is replaced: "ui/hero.plist"
    // gives "ui/hero.png", and a plain "hero" gives "hero.png".
    std::string texturePath = plist;
    const size_t dot = texturePath.find_last_of('.');
    if (dot != std::string::npos) texturePath.erase(dot);
    return texturePath + ".png";
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (_loadedFileNames.count(plist)) return;
    const ValueMap dictionary = readPlist(plist);
    const std::string texturePath = sheetTextureFile(dictionary, plist);
    TextureCache* cache = Services::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(texturePath) : nullptr;
    // Returning before the sheet name is recorded lets a later call try again once the texture can
    // be loaded.
    if (!texture) {
        log("SpriteFrameCache: no texture \"%s\" for sheet \"%s\"", texturePath.c_str(), plist.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    TextureCache* cache = Services::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(textureFileName) : nullptr;
    if (!texture) {
        log("SpriteFrameCache: no texture \"%s\" for sheet \"%s\"", textureFileName.c_str(), plist.c_str());
        return;
    }
    // The check for an already loaded sheet is left to this overload, so the texture is requested
    // before it.
    addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // The sheet name alone is the key: loading the same plist again with another texture changes
    // nothing.
    if (_loadedFileNames.count(plist)) return;
    addSpriteFramesWithDictionary(readPlist(plist), texture);
    _loadedFileNames.insert(plist);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames.count(plist) != 0;
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    // Walks the names from keys() and not the map itself, because the loop erases entries as it
    // goes.
    for (const std::string& name : _spriteFrames.keys()) {
        SpriteFrame* frame = _spriteFrames.at(name);
        if (frame && frame->getReferenceCount() == 1) {
            _spriteFrames.erase(name);
            removed = true;
        }
    }
    // No record tells which sheet a dropped frame came from, so all names are forgotten. Loading a
    // sheet again then restores its missing frames, while survivors are kept by the name check in
    // addSpriteFramesWithDictionary.
    if (removed) _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The plist is read again to learn the frame names, since the cache does not store them by
    // sheet. If it yields nothing, no frame is removed and the sheet stays marked as loaded.
    const ValueMap dictionary = readPlist(plist);
    if (dictionary.empty()) return;
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    // Erases by name alone, whichever sheet supplied the frame. Alias entries stay, and lookups
    // through them find no frame until that name is added again.
    for (const auto& item : valueForKey(dictionary, "frames").asValueMap()) _spriteFrames.erase(item.first);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // A real frame name takes precedence over an alias spelled the same way.
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string target = alias->second.asString();
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

}  // namespace ge
