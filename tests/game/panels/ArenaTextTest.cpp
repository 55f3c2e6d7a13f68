// Texts of the arena: names cut in bytes without breaking a character,
// picture addresses from Base64, and the rarity tables' clamping.
#include <gtest/gtest.h>

#include "panels/ArenaText.h"
#include "panels/NameCardTables.h"

namespace {

TEST(ArenaTextTest, NamesAreCutToTheirByteWidthOnACharacterBoundary) {
    const struct {
        const char* name;
        size_t width;
        const char* shown;
    } cases[] = {
        {"abcdefghij", 10, "abcdefghij"},       // 10 bytes: whole
        {"abcdefghijk", 10, "abcdefghij..."},   // 11 bytes: 10 and "..."
        {"", 10, ""},
        {"abcdefghij\xE4\xBD\xA0", 10, "abcdefghij..."},  // cut right before a character
        {"abcdefghi\xE4\xBD\xA0", 10, "abcdefghi..."},    // cut inside a 3-byte character: left out whole
        {"abcdefgh\xE4\xBD\xA0z", 10, "abcdefgh..."},     // cut after its second byte
        {"abcdefg\xE4\xBD\xA0xy", 10, "abcdefg\xE4\xBD\xA0..."},  // the character ends at the cut
        {"abcdefghijklmnopqrstuvwxy", 20, "abcdefghijklmnopqrst..."},
        {"abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortenName(c.name, c.width), c.shown) << c.name;
    }
}

TEST(ArenaTextTest, PictureAddressesDecodeFromBase64) {
    EXPECT_EQ(decodeBase64String("aHR0cDovL2EuYi9jLmpwZw=="), "http://a.b/c.jpg");
    EXPECT_EQ(decodeBase64String(""), "");
    // Bytes outside the alphabet are skipped by the decoder.
    EXPECT_EQ(decodeBase64String("aHR0\ncDov"), "http:/");
}

TEST(ArenaTextTest, RaritiesOutsideTheTableShowAsTheNearest) {
    using namespace NameCardTables;
    const struct {
        int rarity, shown;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(clampRarity(c.rarity), c.shown);
        EXPECT_EQ(rarityColor(Part::BACKGROUND, c.rarity), rarityColor(Part::BACKGROUND, c.shown));
        EXPECT_EQ(mascotFrameCount("click", c.rarity), mascotFrameCount("click", c.shown));
    }
    // The dial's neighbours: white beyond the ends.
    EXPECT_EQ(dialColorBelow(1), ge::Color3B::WHITE);
    EXPECT_EQ(dialColorAbove(5), ge::Color3B::WHITE);
    EXPECT_EQ(dialColorBelow(3), rarityColor(Part::BOTTOM_BAND, 2));
    EXPECT_EQ(dialColorAbove(3), rarityColor(Part::BOTTOM_BAND, 4));
    EXPECT_EQ(mascotFrameCount("wave", 2), 0);
    EXPECT_EQ(mascotFrameName(3, "upgrade", 7), "c_3_upgrade_0007.png");
}

}  // namespace
