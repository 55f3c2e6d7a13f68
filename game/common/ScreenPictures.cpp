/*
 * Keeps the held names, in order, in step with the two caches. show and hold change the list and
 * start decoding; load then walks it with _next and adds what is not yet loaded, stopping early
 * when its slice is spent or a decode is still running. Both caches are asked afresh for each
 * name, so what somebody else loaded is not loaded twice. texturePath turns a name into the key
 * that the texture cache uses, and remembers it.
 */
#include "common/ScreenPictures.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Log.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"
#include "sprites/SpriteFrameCache.h"

namespace {

bool isSheet(const std::string& name) {
    static const std::string kSuffix = ".plist";
    // The name must be longer than the suffix: ".plist" alone counts as a picture file.
    return name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

ge::TextureCache* textureCache() { return ge::Services::getInstance()->getTextureCache(); }

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The full path of a sheet's texture, as the sprite-frame cache finds it.
std::string sheetTexturePath(const std::string& sheet) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(sheet);
    if (!files->isFileExist(path)) return "";
    const ge::ValueMap dictionary = files->getValueMapFromFile(path);
    // A property list without "frames" is not a sprite sheet; it gives no path, and load passes it
    // as missing.
    if (dictionary.find("frames") == dictionary.end()) return "";
    return ge::SpriteFrameCache::sheetTextureFile(dictionary, path);
}

}  // namespace

std::vector<std::string> joinPictures(std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> joined;
    for (const std::vector<std::string>& list : lists) joined.insert(joined.end(), list.begin(), list.end());
    return joined;
}

// Empty results are remembered as well, so a file that turns up later is not noticed by this
// object. The reference stays valid while other names are added, because an unordered_map does not
// move its elements.
const std::string& ScreenPictures::texturePath(const std::string& name) {
    auto found = _texturePaths.find(name);
    if (found != _texturePaths.end()) return found->second;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    std::string path = isSheet(name) ? sheetTexturePath(name) : files->fullPathForFilename(name);
    if (!path.empty() && !files->isFileExist(path)) path.clear();
    return _texturePaths.emplace(name, path).first->second;
}

bool ScreenPictures::isLoaded(const std::string& name) {
    // For a sheet the frames decide, not the texture: its texture may be cached while its frames
    // are still to be added.
    if (isSheet(name)) return ge::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(name);
    ge::TextureCache* cache = textureCache();
    const std::string& path = texturePath(name);
    return cache && !path.empty() && cache->getTextureForKey(path) != nullptr;
}

void ScreenPictures::show(const std::vector<std::string>& names) {
    std::vector<std::string> coming;
    for (const std::string& name : names) {
        if (!contains(coming, name)) coming.push_back(name);
    }
    // Textures are compared by path, since two names can share one. If "a.plist" leaves and its
    // texture "a.png" comes as a picture, the frames go but the texture stays.
    std::vector<std::string> keptTextures;
    for (const std::string& name : coming) keptTextures.push_back(texturePath(name));
    for (const std::string& name : _held) {
        if (!contains(coming, name)) release(name, keptTextures);
    }
    // Replaced only after the loop, which still reads the leaving names from _held.
    _held = std::move(coming);
    _next = 0;
    preloadMissing();
}

void ScreenPictures::hold(const std::vector<std::string>& names) {
    bool added = false;
    for (const std::string& name : names) {
        if (contains(_held, name)) continue;
        _held.push_back(name);
        added = true;
    }
    // With nothing new there is nothing to decode. _next stays where it is, as new names go to the
    // end of the list.
    if (!added) return;
    // The names before stay loaded or passed; those after are looked at again.
    preloadMissing();
}

void ScreenPictures::release(const std::string& name, const std::vector<std::string>& keptTextures) {
    if (isSheet(name)) ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(name);
    const std::string& path = texturePath(name);
    ge::TextureCache* cache = textureCache();
    if (cache && !path.empty() && !contains(keptTextures, path)) cache->removeTextureForKey(path);
}

void ScreenPictures::preloadMissing() {
    ge::TextureCache* cache = textureCache();
    if (!cache) return;
    std::vector<std::string> paths;
    for (const std::string& name : _held) {
        if (isLoaded(name)) continue;
        const std::string& path = texturePath(name);
        // A sheet can lack its frames while its texture is cached; it needs no decoding then, and
        // load adds the frames.
        if (!path.empty() && !cache->getTextureForKey(path)) paths.push_back(path);
    }
    if (!paths.empty()) cache->preloadImages(paths);
}

namespace {

// This thread's CPU time, in seconds.
double threadSeconds() {
    // CPU time leaves out the time this thread sleeps or waits its turn, so a slice measures work
    // done.
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

// On false, _next stays at the name that was not added, and the next call starts there again.
bool ScreenPictures::load(double seconds) {
    const double start = threadSeconds();
    const bool unbounded = std::isinf(seconds);
    ge::TextureCache* cache = textureCache();
    bool added = false;
    for (; _next < _held.size(); ++_next) {
        const std::string& name = _held[_next];
        if (isLoaded(name)) continue;
        const std::string& path = texturePath(name);
        if (path.empty()) {
            ge::log("Screens: the picture %s (or its sheet's texture) is missing; it is left out", name.c_str());
            continue;
        }
        const size_t bytes = cache ? cache->preloadedBytes(path) : 0;
        if (!unbounded) {
            // A picture still decoding ends the slice even if later ones are ready, which keeps
            // the order.
            if (cache && cache->isPreloadPending(path)) return false;
            // An upload starts only where the slice holds it, by the time
            // the uploads before took for their bytes; the first of a slice
            // whatever it takes (no slice would hold it otherwise).
            const double used = threadSeconds() - start;
            // If the last measured upload took 0.004 s for 4,000,000 bytes, 2,000,000 bytes are
            // expected to take 0.002 s. With 0.0015 s used of a 0.003 s slice that makes 0.0035 s,
            // so the upload waits for the next call. Before the first measurement the estimate is
            // 0.
            const double expected = static_cast<double>(bytes) * _secondsPerByte;
            if (added && used + expected > seconds) return false;
        }
        const double uploadStart = threadSeconds();
        if (isSheet(name)) {
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name);
        } else if (cache) {
            cache->addImage(path);
        }
        if (bytes >= kMeasuredBytes) _secondsPerByte = (threadSeconds() - uploadStart) / static_cast<double>(bytes);
        added = true;
    }
    return true;
}

void ScreenPictures::reload() {
    // Starts from the first name again, since a purge may have dropped any of them; the infinite
    // time makes load run to the end of the list.
    _next = 0;
    preloadMissing();
    load(std::numeric_limits<double>::infinity());
}
