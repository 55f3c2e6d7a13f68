#pragma once
// The offer to share the player's name card when the mascot's rarity rose:
// the score sharing panel with the player's name card in place of the score
// and the board, saved as "upcache/name_card_screenshot.png".
#include "panels/ShareBanner.h"

class ShareNameCard : public ShareBanner {
public:
    static constexpr const char* PICTURE_FILE = "upcache/name_card_screenshot.png";

    static ShareNameCard* create();

protected:
    ShareNameCard() : ShareBanner(PICTURE_FILE) {}
    // The title "arena_data_share.png" and the player's name card.
    void buildCardContent(ge::Node* card) override;
};
