/*
 * Maps keys to textures on the main thread and does the synchronous loads: a request is answered
 * from _textures, else from an image the preloader decoded, else by decoding the file at once, and
 * the new texture is then stored. _cachedKeys mirrors the map's keys under a mutex so that the
 * loader thread can ask about them. Both must change together, which is why entries are added by
 * cacheTexture and go through eraseEntry or removeAllTextures.
 */
#include "renderer/TextureCache.h"

#include <cstdio>

#include "base/Scheduler.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/ImagePreloader.h"
#include "renderer/Texture2D.h"

namespace ge {

TextureCache::TextureCache() { _textures.max_load_factor(1.0f); }

// The order matters. waitForQuit joins the loader, which first works off its request queue, so
// afterwards no other thread touches _resultQueue and the loop can read it without the lock. Each
// result left there still owns its request and perhaps an image.
TextureCache::~TextureCache() {
    endPreloading();
    waitForQuit();
    stopScheduling();
    // Results nobody will turn into textures any more.
    for (AsyncResult* result : _resultQueue) {
        if (result->image) result->image->release();
        delete result->request;
        delete result;
    }
    _resultQueue.clear();
    for (auto& entry : _textures) entry.second->release();
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureCache | Number of textures = %d>", int(_textures.size()));
    return text;
}

// ---- the map ----------------------------------------------------------------

void TextureCache::cacheTexture(const std::string& key, Texture2D* texture) {
    _textures[key] = texture;
    std::lock_guard<std::mutex> lock(_cachedKeysMutex);
    _cachedKeys.insert(key);
}

// The key leaves the set before the map entry goes, since it->first lives in the node that the
// last line destroys. Only the iterator passed in becomes invalid.
void TextureCache::eraseEntry(std::unordered_map<std::string, Texture2D*>::iterator it) {
    {
        std::lock_guard<std::mutex> lock(_cachedKeysMutex);
        _cachedKeys.erase(it->first);
    }
    it->second->release();
    _textures.erase(it);
}

// Called on the loader thread. A false answer may be outdated at once; that costs a second
// decoding, as addImageAsyncCallback looks in the map again before it makes a texture.
bool TextureCache::isKeyCached(const std::string& key) {
    std::lock_guard<std::mutex> lock(_cachedKeysMutex);
    return _cachedKeys.count(key) != 0;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) return it->second;

    // A preloaded file is only uploaded (or fails as its decoding did).
    Image* image = nullptr;
    const ImagePreloader::Outcome preloaded =
        _preloader ? _preloader->take(fullPath, &image) : ImagePreloader::Outcome::NOT_PRELOADED;
    // A failed preload is not decoded a second time. Any other outcome without an image falls
    // through to decoding here.
    if (preloaded == ImagePreloader::Outcome::FAILED) return nullptr;
    if (!image) {
        image = new Image();
        if (!image->initWithImageFile(fullPath)) {
            image->release();
            return nullptr;
        }
    }
    auto* texture = new Texture2D();
    // On success the reference from new passes to the cache. On failure nothing is cached, so a
    // later call tries the file again.
    if (texture->initWithImage(image)) {
        cacheTexture(fullPath, texture);
    } else {
        texture->release();
        texture = nullptr;
    }
    // Reached with an image from the preloader or one decoded above; in both cases this method
    // holds a reference to give back.
    image->release();
    return texture;
}

void TextureCache::preloadImages(const std::vector<std::string>& paths) {
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> fullPaths;
    fullPaths.reserve(paths.size());
    // Only files found: a worker given a name that is not a path would look
    // it up in the file layer's cache while this thread adds to it. A name
    // not found fails later, as an image added without a preload does.
    for (const std::string& path : paths) {
        const std::string fullPath = files->fullPathForFilename(path);
        if (fullPath.empty() || !files->isFileExist(fullPath)) continue;
        if (_textures.find(fullPath) == _textures.end()) fullPaths.push_back(fullPath);
    }
    if (fullPaths.empty()) return;
    // Stays until endPreloading even when all files are decoded, so isPreloading tells that the
    // preloader exists, not that work is left.
    if (!_preloader) _preloader = std::make_unique<ImagePreloader>();
    _preloader->add(fullPaths);
}

bool TextureCache::isPreloadPending(const std::string& fullPath) const {
    return _preloader && _preloader->has(fullPath) && !_preloader->isDecoded(fullPath);
}

size_t TextureCache::preloadedBytes(const std::string& fullPath) const {
    return _preloader ? _preloader->decodedBytes(fullPath) : 0;
}

void TextureCache::endPreloading() {
    // The workers' pictures and unwrapped files lived in paged blocks, each
    // gone back to the system when it was freed: there is nothing to trim.
    _preloader.reset();
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    texture->initWithImage(image);
    cacheTexture(key, texture);
    return texture;
}

Texture2D* TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    // Checked after the lookup, so a null texture still gets the entry cached under key.
    if (!texture) return nullptr;
    // The caller keeps its own reference; this one is the cache's.
    texture->retain();
    cacheTexture(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    // The key is tried as given first, because textures made from memory can have keys that are
    // not paths.
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it != _textures.end()) eraseEntry(it);
}

// Gives up only the cache's references: a texture held elsewhere lives on, and a later addImage of
// its file makes a second one.
void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
    std::lock_guard<std::mutex> lock(_cachedKeysMutex);
    _cachedKeys.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Taken before eraseEntry invalidates it; erasing from an unordered_map leaves the other
        // iterators valid.
        auto next = std::next(it);
        if (it->second->getReferenceCount() == 1) eraseEntry(it);
        it = next;
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    char line[4096];
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned bpp = texture->getBitsPerPixelForFormat();
        const uint32_t bytes = uint32_t(bpp) * uint32_t(texture->getPixelsWide()) * uint32_t(texture->getPixelsHigh()) / 8;
        totalBytes += bytes;
        std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      (unsigned long)texture->getReferenceCount(), (unsigned long)texture->getName(),
                      (unsigned long)texture->getPixelsWide(), (unsigned long)texture->getPixelsHigh(), long(bpp),
                      (unsigned long)(bytes / 1024));
        info += line;
    }
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  long(_textures.size()), (unsigned long)(totalBytes / 1024), double(totalBytes / (1024.0f * 1024.0f)));
    info += line;
    return info;
}

}  // namespace ge
