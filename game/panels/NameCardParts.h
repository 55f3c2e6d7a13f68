#pragma once
// The parts that every name card of the game shares (the arena's card, the
// card that is shared, the television's pages): the card's frame in the
// rarity's colours, the framed photo of a player, and the player's picture
// from the Base64 address that the records keep.
#include <string>

namespace ge {
class Node;
class Sprite;
namespace ui {
class Scale9Sprite;
}  // namespace ui
}  // namespace ge

// The card's frame, from its bottom-left corner (a card of 588 x 628): the
// base, the top band, the background (588 x 564), the level sprite above
// rarity 1 and the bottom band, in that order, tinted for the rarity.
struct CardFrame {
    ge::Sprite* topBand = nullptr;
    ge::ui::Scale9Sprite* background = nullptr;
    ge::Sprite* bottomBand = nullptr;
    ge::Sprite* level = nullptr;  // null at rarity 1 (or without its frame)

    // Builds the frame into the card.
    static CardFrame build(ge::Node* card, int rarity);
    // Tints the bands and background for the rarity and shows its level
    // sprite ("arena_lv_<r>.png" at (294, 642), made when missing); rarity 1
    // leaves a level sprite as it is.
    void applyRarity(ge::Node* card, int rarity);
};

// A frame of the photo: a node (anchor (0.5, 0.5), the size of
// "arena_banner_photo_0.png") with that frame on top (z 1) and below it the
// picture clipped to the shape of "arena_banner_photo_1.png", which also
// shows where the picture is transparent or not loaded yet. A null picture
// leaves the clip with the shape alone.
ge::Node* photoFrame(ge::Node* picture);

// A 176 x 176 picture of the player from the Base64 text of its address (an
// address that does not decode gives an empty one).
ge::Node* profilePicture(const std::string& base64Address);
