#pragma once
// A fast 64-bit hash for the damage tracker's keys: words mixed one at a
// time. Not for anything that must resist chosen input.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ge {

inline uint64_t hashMix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash *= 0xbf58476d1ce4e5b9ULL;
    return hash ^ (hash >> 31);
}

// The bytes, read as 64-bit words (the tail zero-padded).
inline uint64_t hashBytes(const void* data, std::size_t bytes, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t hash = seed;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        hash = hashMix(hash, word);
    }
    if (i < bytes) {
        uint64_t word = 0;
        std::memcpy(&word, p + i, bytes - i);
        hash = hashMix(hash, word);
    }
    return hash;
}

}  // namespace ge
