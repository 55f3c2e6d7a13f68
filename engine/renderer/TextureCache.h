#pragma once
// The process-wide cache of textures by file name, with an asynchronous load
// path on a loader thread.
//
// Partial: textures, loading and the loader thread come with the texture
// work. For now the cache holds no texture and starts no thread; what the
// director calls on it works on that empty cache.
#include <string>

#include "base/Ref.h"

namespace ge {

class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    // One line per cached texture, then the totals.
    std::string getCachedTextureInfo() const;
    // Tells the loader thread to quit and joins it (there is none yet).
    void waitForQuit();

private:
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    bool _needQuit = false;
};

}  // namespace ge
