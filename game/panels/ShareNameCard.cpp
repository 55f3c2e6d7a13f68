/*
 * Puts the player's name card into the sharing panel. The inherited init() calls
 * buildCardContent() here, and showing, drawing and saving are left to ShareBanner.
 */
#include "panels/ShareNameCard.h"

#include "common/FrameNodes.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "panels/NameCardBanner.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

ShareNameCard* ShareNameCard::create() {
    auto* panel = new ShareNameCard();
    return ge::ui::autoreleasedOrNull(panel, panel->init());
}

// The base version is not called, so neither the score nor the board appears.
void ShareNameCard::buildCardContent(ge::Node* card) {
    placeChild(card, frameSprite("arena_data_share.png"), 360, 987);
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    // Without a user the card keeps just its title; the panel still works and can save that
    // picture.
    if (!user) return;
    const ge::ValueMap map = {{"rarity", ge::Value(user->getRarity())},
                              {"star", ge::Value(user->getStar())},
                              {"name", ge::Value(user->getName())},
                              {"gender", ge::Value(user->getGender())},
                              {"profile", ge::Value(user->getProfile())},
                              {"week_champion", ge::Value(user->getWeekChampion())}};
    placeChild(card, NameCardBanner::create(map), 360, 560);
}
