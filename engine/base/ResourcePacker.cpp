/*
 * Scrambles and unscrambles buffers word by word with a running key and accumulator. getInstance
 * fills the shared table on first use; encode and decode both go through run, which differs
 * between them only in which side of the XOR counts as plain text.
 */
#include "base/ResourcePacker.h"

namespace ge {

namespace {

constexpr int kSubTables = 5;
constexpr int kSubTableSize = 256;
// Only the fifth sub-table takes part in scrambling.
constexpr int kScrambleSubTable = 4;

uint32_t s_cryptTable[kSubTables * kSubTableSize];

uint32_t loadWord(const unsigned char* p) {
    // Bytes are combined one by one, so the buffer needs no alignment and the host's byte order
    // does not matter.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void storeWord(unsigned char* p, uint32_t word) {
    p[0] = static_cast<unsigned char>(word);
    p[1] = static_cast<unsigned char>(word >> 8);
    p[2] = static_cast<unsigned char>(word >> 16);
    p[3] = static_cast<unsigned char>(word >> 24);
}

}  // namespace

ResourcePacker* ResourcePacker::getInstance() {
    static ResourcePacker* instance = [] {
        auto* packer = new ResourcePacker();
        initCryptTable();
        return packer;
    }();
    return instance;
}

bool ResourcePacker::init() {
    initCryptTable();
    return true;
}

void ResourcePacker::initCryptTable() {
    uint32_t seed = 0x00100001;
    auto next = [&seed] {
        seed = (seed * 125 + 3) % 0x2AAAAB;
        return seed & 0xFFFF;
    };
    for (int index = 0; index < kSubTableSize; ++index) {
        for (int table = 0; table < kSubTables; ++table) {
            // Two statements fix the order of the two draws, which a single expression would leave
            // open. The first draw turns the seed into 0x2555C6, so the first word's high half is
            // 0x55C6.
            const uint32_t high = next() << 16;
            const uint32_t low = next();
            s_cryptTable[table * kSubTableSize + index] = high | low;
        }
    }
}

void ResourcePacker::encode(void* bytes, size_t length, uint32_t key) const {
    run(static_cast<unsigned char*>(bytes), length, key, true);
}

void ResourcePacker::decode(void* bytes, size_t length, uint32_t key) const {
    run(static_cast<unsigned char*>(bytes), length, key, false);
}

void ResourcePacker::run(unsigned char* bytes, size_t length, uint32_t key, bool encoding) {
    const uint32_t* table = s_cryptTable + kScrambleSubTable * kSubTableSize;
    uint32_t acc = ACCUMULATOR_START;
    const size_t words = length / 4;
    for (size_t i = 0; i < words; ++i) {
        unsigned char* at = bytes + i * 4;
        acc += table[key & 0xFF];
        const uint32_t in = loadWord(at);
        const uint32_t out = in ^ (key + acc);
        storeWord(at, out);
        // Both directions feed the plain word to the accumulator and so derive the same sequence.
        // Each word depends on the plain words before it, so decoding cannot start in the middle
        // of a buffer.
        const uint32_t plain = encoding ? in : out;
        key = ((~key << 21) + 0x11111111u) | (key >> 11);
        acc = plain + acc + (acc << 5) + 3;
    }
}

}  // namespace ge
