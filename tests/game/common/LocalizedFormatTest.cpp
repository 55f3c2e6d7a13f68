// Texts of the string table formatted with the code's integers: only the
// placeholders the code supplies are filled; anything else is shown as it
// stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LocalizedFormat.h"

namespace {

TEST(LocalizedFormat, OnlyTheSuppliedWholeNumberPlaceholdersAreFilled) {
    struct Case {
        std::string text;
        std::vector<int> values;
        std::string shown;
    };
    const Case cases[] = {
        // The game's own texts.
        {"%dd %02dh %02dm %02ds", {3, 4, 5, 6}, "3d 04h 05m 06s"},
        {"%d天 %02d时 %02d分 %02d秒", {0, 23, 59, 9}, "0天 23时 59分 09秒"},
        {"No.%d", {12}, "No.12"},
        {"第%d - %d名", {1, 10}, "第1 - 10名"},
        {"100%% No.%-3d|", {7}, "100% No.7  |"},
        {"no placeholder", {}, "no placeholder"},
        // Refused: shown unformatted.
        {"No.%s", {12}, "No.%s"},
        {"No.%n", {12}, "No.%n"},
        {"No.%ld", {12}, "No.%ld"},
        {"No.%999d", {12}, "No.%999d"},
        {"No.%d %d", {12}, "No.%d %d"},
        {"No.%d", {1, 2}, "No.%d"},
        {"No.%d", {}, "No.%d"},
        {"trailing %", {}, "trailing %"},
        {"%*d", {5, 1}, "%*d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLocalized(c.text, c.values), c.shown) << c.text;
    }
}

}  // namespace
