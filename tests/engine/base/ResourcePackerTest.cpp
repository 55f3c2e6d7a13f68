#include "base/ResourcePacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ge {
namespace {

std::vector<unsigned char> bytesOf(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>('!' + (i * 7) % 90);
    return bytes;
}

// Every length around the word boundaries, under keys whose low bytes pick
// different table entries: the whole words change, the 1 to 3 tail bytes stay
// as they were, and decoding gives the text back.
TEST(ResourcePackerTest, ScramblesWholeWordsAndLeavesTheTailPlain) {
    ResourcePacker* packer = ResourcePacker::getInstance();
    for (uint32_t key : {0u, 0x7A3C91E5u, 0xFFFFFFFFu, 0x12345678u}) {
        for (size_t length = 0; length <= 19; ++length) {
            SCOPED_TRACE("key " + std::to_string(key) + ", length " + std::to_string(length));
            const std::vector<unsigned char> plain = bytesOf(length);
            std::vector<unsigned char> data = plain;
            packer->encode(data.data(), length, key);

            const size_t words = length / 4;
            for (size_t w = 0; w < words; ++w) {
                EXPECT_NE(std::vector<unsigned char>(data.begin() + 4 * w, data.begin() + 4 * w + 4),
                          std::vector<unsigned char>(plain.begin() + 4 * w, plain.begin() + 4 * w + 4))
                    << "word " << w;
            }
            EXPECT_EQ(std::vector<unsigned char>(data.begin() + 4 * words, data.end()),
                      std::vector<unsigned char>(plain.begin() + 4 * words, plain.end()));

            packer->decode(data.data(), length, key);
            EXPECT_EQ(data, plain);
        }
    }
}

// Each word depends on the key and on every plain word before it.
TEST(ResourcePackerTest, OutputDependsOnKeyAndEarlierWords) {
    ResourcePacker* packer = ResourcePacker::getInstance();
    std::vector<unsigned char> a = bytesOf(16), b = bytesOf(16), c = bytesOf(16);
    c[0] ^= 1;  // only the first plain word differs
    packer->encode(a.data(), a.size(), 1);
    packer->encode(b.data(), b.size(), 2);
    packer->encode(c.data(), c.size(), 1);
    EXPECT_NE(a, b);
    for (size_t w = 1; w < 4; ++w) {
        EXPECT_NE(std::vector<unsigned char>(a.begin() + 4 * w, a.begin() + 4 * w + 4),
                  std::vector<unsigned char>(c.begin() + 4 * w, c.begin() + 4 * w + 4));
    }
}

// Building the table again changes nothing: files stay readable.
TEST(ResourcePackerTest, InitRebuildsTheSameTable) {
    ResourcePacker* packer = ResourcePacker::getInstance();
    EXPECT_EQ(packer, ResourcePacker::getInstance());
    std::vector<unsigned char> before = bytesOf(24), after = bytesOf(24);
    packer->encode(before.data(), before.size(), 0x58E2A3D9u);
    EXPECT_TRUE(packer->init());
    packer->encode(after.data(), after.size(), 0x58E2A3D9u);
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace ge
