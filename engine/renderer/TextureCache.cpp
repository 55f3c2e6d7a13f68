#include "renderer/TextureCache.h"

#include <cstdio>

namespace ge {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::removeUnusedTextures() {}

std::string TextureCache::getCachedTextureInfo() const {
    const long count = 0;
    const unsigned long totalBytes = 0;
    char line[4096];
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  count, totalBytes / 1024, totalBytes / (1024.0f * 1024.0f));
    return line;
}

void TextureCache::waitForQuit() { _needQuit = true; }

}  // namespace ge
