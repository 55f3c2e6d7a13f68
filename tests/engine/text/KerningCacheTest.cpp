// The kerning pairs a font keeps: every pair given is found again with its
// value, through the table's growth and after it starts afresh when full.
#include <gtest/gtest.h>

#include "text/KerningCache.h"

namespace ge::test {
namespace {

int valueOf(char16_t first, char16_t second) { return static_cast<int>(first % 7) - static_cast<int>(second % 5); }

TEST(KerningCacheTest, EveryPairGivenIsFoundWithItsValue) {
    KerningCache cache;
    int value = 99;
    EXPECT_FALSE(cache.find(u'A', u'V', value));
    EXPECT_EQ(value, 99);

    // Enough pairs to grow the table many times; pairs that differ only in
    // order are different pairs.
    for (char16_t a = 0x20; a < 0x60; ++a) {
        for (char16_t b = 0x20; b < 0x60; ++b) cache.insert(a, b, valueOf(a, b));
    }
    EXPECT_EQ(cache.size(), 64u * 64u);
    for (char16_t a = 0x20; a < 0x60; ++a) {
        for (char16_t b = 0x20; b < 0x60; ++b) {
            ASSERT_TRUE(cache.find(a, b, value)) << int(a) << " " << int(b);
            ASSERT_EQ(value, valueOf(a, b));
        }
    }
    EXPECT_FALSE(cache.find(u'\u0410', u'A', value));

    // A pair given again keeps one entry with the new value.
    cache.insert(u'A', u'V', -3);
    EXPECT_EQ(cache.size(), 64u * 64u);
    ASSERT_TRUE(cache.find(u'A', u'V', value));
    EXPECT_EQ(value, -3);
}

TEST(KerningCacheTest, AFullTableStartsAfresh) {
    KerningCache cache;
    for (char16_t a = 0; a < 256; ++a) {
        for (char16_t b = 0; b < 256; ++b) cache.insert(a, b, 1);
    }
    EXPECT_EQ(cache.size(), 65536u);
    cache.insert(u'\u0410', u'\u0411', 5);
    EXPECT_EQ(cache.size(), 1u);
    int value = 0;
    EXPECT_TRUE(cache.find(u'\u0410', u'\u0411', value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(cache.find(0, 0, value));
}

}  // namespace
}  // namespace ge::test
