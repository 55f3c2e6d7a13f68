#pragma once
// The look of a player's name card by mascot rarity (1 to 5): three colours
// per rarity (the card's background, its top band, its bottom band and dial)
// and the mascot's animations per form (one form per rarity): frames per
// action and form, and frames per second per action. Shared by the arena's
// name card and the name card that is shared.
#include <string>

#include "base/Types.h"

namespace NameCardTables {

constexpr int MIN_RARITY = 1;
constexpr int MAX_RARITY = 5;

enum class Part { BACKGROUND = 0, TOP_BAND = 1, BOTTOM_BAND = 2 };

// A rarity outside 1 to 5 is shown as the nearest of them.
int clampRarity(int rarity);

// The colour of the part for the rarity (clamped).
ge::Color3B rarityColor(Part part, int rarity);

// The dial's neighbour sectors: the bottom-band colour of the rarity next
// below (white below 1) or above (white above 5); rarity is clamped first.
ge::Color3B dialColorBelow(int rarity);
ge::Color3B dialColorAbove(int rarity);

// Frames of the mascot's action ("click", "cellcute", "upgrade") for the form
// (clamped to 1 to 5); 0 for another action.
int mascotFrameCount(const std::string& action, int form);
// Frames per second of the action; 0 for another action.
float mascotFrameRate(const std::string& action);
// "c_<form>_<action>_<frame, four digits>.png", frames from 1.
std::string mascotFrameName(int form, const std::string& action, int frame);
// The sheet of the form's frames (clamped to 1 to 5), "c_<form>_ani.plist".
std::string mascotSheet(int form);

}  // namespace NameCardTables
