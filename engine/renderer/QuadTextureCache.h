#pragma once
// What is worked out once for a quad's place on a texture (the texture, its
// content's generation and the quad's texture coordinates; not where the
// quad stands on screen) and kept from frame to frame: dropped when no
// frame asked for it for a while, and at its limit of entries, the least
// lately used quarter of them makes room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/DrawHash.h"
#include "renderer/TextureContent.h"
#include "renderer/VertexFormat.h"

namespace ge {

template <class Value>
class QuadTextureCache {
public:
    // The quad's value, made by `make()` the first time it is asked for.
    template <class Make>
    const Value& get(GLuint texture, const V3F_C4B_T2F_Quad& q, Make&& make) {
        const Key key{texture, textureContentGeneration(texture),
                      {q.tl.texCoords, q.tr.texCoords, q.bl.texCoords, q.br.texCoords}};
        auto found = _entries.find(key);
        if (found == _entries.end()) {
            if (_entries.size() >= kMaxEntries) dropLeastUsed();
            found = _entries.emplace(key, Entry{make(), _frame}).first;
        }
        found->second.usedInFrame = _frame;
        return found->second.value;
    }
    // After each frame.
    void endFrame() {
        ++_frame;
        if (_frame % kKeptFrames != 0) return;
        for (auto it = _entries.begin(); it != _entries.end();) {
            it = _frame - it->second.usedInFrame > kKeptFrames ? _entries.erase(it) : std::next(it);
        }
    }

    std::size_t size() const { return _entries.size(); }
    static constexpr std::size_t kMaxEntries = 4096;

private:
    // The quarter of the entries asked for least lately (of those asked
    // for in the same frame, any).
    void dropLeastUsed() {
        _ages.clear();
        for (const auto& entry : _entries) _ages.push_back(entry.second.usedInFrame);
        const std::size_t drop = std::max<std::size_t>(1, _ages.size() / 4);
        std::nth_element(_ages.begin(), _ages.begin() + static_cast<std::ptrdiff_t>(drop - 1), _ages.end());
        const uint64_t last = _ages[drop - 1];
        std::size_t dropped = 0;
        for (auto it = _entries.begin(); it != _entries.end() && dropped < drop;) {
            if (it->second.usedInFrame < last) {
                it = _entries.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        for (auto it = _entries.begin(); it != _entries.end() && dropped < drop;) {
            if (it->second.usedInFrame == last) {
                it = _entries.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
    }

    struct Key {
        GLuint texture;
        uint64_t generation;
        Tex2F corners[4];  // tl, tr, bl, br
        bool operator==(const Key& o) const {
            return texture == o.texture && generation == o.generation &&
                   std::memcmp(corners, o.corners, sizeof corners) == 0;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return static_cast<std::size_t>(
                hashBytes(key.corners, sizeof key.corners, hashMix(hashMix(0x9a7c5u, key.texture), key.generation)));
        }
    };
    struct Entry {
        Value value;
        uint64_t usedInFrame;
    };
    // Frames an entry is kept unused.
    static constexpr uint64_t kKeptFrames = 120;

    uint64_t _frame = 0;
    std::unordered_map<Key, Entry, KeyHash> _entries;
    std::vector<uint64_t> _ages;  // dropLeastUsed's, kept for the next time
};

}  // namespace ge
