/*
 * Answers questions about a rarity or a mascot action from constant tables and builds the matching
 * resource names. Lookups by rarity or form go through clampRarity first, which keeps their table
 * index in range. Unknown actions give 0 instead of an error.
 */
#include "panels/NameCardTables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace NameCardTables {

namespace {

// Five card backgrounds, five top bands, five bottom bands, each by rarity.
const ge::Color3B kRarityColors[15] = {
    {248, 242, 220}, {170, 232, 255}, {216, 246, 97}, {255, 180, 199}, {255, 225, 59},
    {255, 253, 249}, {218, 248, 255}, {255, 250, 177}, {255, 222, 223}, {255, 240, 142},
    {216, 200, 177}, {118, 177, 226}, {164, 224, 77},  {241, 97, 120},  {254, 195, 0},
};

// Each list is ordered by form, starting at form 1: "click" has 11 frames at form 3, and "upgrade"
// has none at form 1.
const std::map<std::string, std::vector<int>> kFrameCounts = {
    {"click", {13, 15, 11, 12, 10}},
    {"cellcute", {10, 10, 10, 14, 14}},
    {"upgrade", {0, 30, 30, 30, 30}},
};

const std::map<std::string, float> kFrameRates = {{"click", 12.0f}, {"cellcute", 12.0f}, {"upgrade", 12.0f}};

}  // namespace

int clampRarity(int rarity) { return std::clamp(rarity, MIN_RARITY, MAX_RARITY); }

ge::Color3B rarityColor(Part part, int rarity) {
    // Each part owns a run of five colours, so the values of Part must follow the table's order.
    // Part value 1 at rarity 3 gives 1 * 5 + 3 - 1 = 7, which is {255, 250, 177}.
    return kRarityColors[static_cast<int>(part) * MAX_RARITY + clampRarity(rarity) - 1];
}

ge::Color3B dialColorBelow(int rarity) {
    const int r = clampRarity(rarity);
    // The lowest rarity has no neighbour below, so white stands in for it.
    return r == MIN_RARITY ? ge::Color3B::WHITE : rarityColor(Part::BOTTOM_BAND, r - 1);
}

ge::Color3B dialColorAbove(int rarity) {
    const int r = clampRarity(rarity);
    return r == MAX_RARITY ? ge::Color3B::WHITE : rarityColor(Part::BOTTOM_BAND, r + 1);
}

int mascotFrameCount(const std::string& action, int form) {
    auto found = kFrameCounts.find(action);
    return found == kFrameCounts.end() ? 0 : found->second[clampRarity(form) - 1];
}

float mascotFrameRate(const std::string& action) {
    auto found = kFrameRates.find(action);
    return found == kFrameRates.end() ? 0.0f : found->second;
}

std::string mascotFrameName(int form, const std::string& action, int frame) {
    char name[96];
    // The frame is padded to four digits: form 2, "click", frame 7 gives "c_2_click_0007.png". The
    // form is used as given, and text beyond 95 characters is cut off.
    std::snprintf(name, sizeof name, "c_%d_%s_%04d.png", form, action.c_str(), frame);
    return name;
}

std::string mascotSheet(int form) { return "c_" + std::to_string(clampRarity(form)) + "_ani.plist"; }

}  // namespace NameCardTables
