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

// A sprite's key: its transformation's and its quad's 64-bit words, each
// times an odd factor of its own place, added up, then mixed with the seed.
// Cheaper than hashing the bytes in turn. A change of any one word always
// changes the key (an odd factor loses no bit of a word's change, and the
// mixing none of the sum's); changes of several words cancel out only where
// their differences times their factors add up to zero modulo 2^64.
template <std::size_t QuadBytes>
inline uint64_t hashSprite(const float (&modelView)[16], const void* quad, uint64_t seed) {
    static_assert(QuadBytes % 8 == 0 && QuadBytes / 8 + 8 <= 20, "a quad of whole words, at most 12");
    // The multiples of the golden ratio's 64-bit constant, made odd.
    static constexpr uint64_t kFactors[20] = {
        0x9e3779b97f4a7c15ULL | 1, 0x3c6ef372fe94f82bULL | 1, 0xdaa66d2c7ddf743fULL | 1, 0x78dde6e5fd29f053ULL | 1,
        0x1715609f7c746c67ULL | 1, 0xb54cda58fbbee87bULL | 1, 0x538454127b09648fULL | 1, 0xf1bbcdcbfa53e0a3ULL | 1,
        0x8ff34785799e5cb7ULL | 1, 0x2e2ac13ef8e8d8cbULL | 1, 0xcc623af8783354dfULL | 1, 0x6a99b4b1f77dd0f3ULL | 1,
        0x08d12e6b76c84d07ULL | 1, 0xa708a824f612c91bULL | 1, 0x45402dde755d452fULL | 1, 0xe3779b97f4a7c143ULL | 1,
        0x81af1551f3f23d57ULL | 1, 0x1fe68f0b733cb96bULL | 1, 0xbe1e08c4f287357fULL | 1, 0x5c55827e71d1b193ULL | 1,
    };
    const auto* a = reinterpret_cast<const unsigned char*>(modelView);
    const auto* b = static_cast<const unsigned char*>(quad);
    uint64_t sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        uint64_t word;
        std::memcpy(&word, a + 8 * i, 8);
        sum += word * kFactors[i];
    }
    for (std::size_t i = 0; i < QuadBytes / 8; ++i) {
        uint64_t word;
        std::memcpy(&word, b + 8 * i, 8);
        sum += word * kFactors[8 + i];
    }
    return hashMix(seed, sum);
}

}  // namespace ge
