/*
 * Lays out a player's card in a single pass from a copy of the user map. init builds the coloured
 * frame first, so that the photo, titles, mascot, name and stars added after it are drawn on top.
 * Nothing here listens for changes: the card keeps showing the values it was made with.
 */
#include "panels/NameCardBanner.h"

#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "panels/IncreaseLabel.h"
#include "panels/NameCardParts.h"
#include "panels/NameCardTables.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"

NameCardBanner* NameCardBanner::create(const ge::ValueMap& user) {
    auto* card = new NameCardBanner();
    return ge::ui::autoreleasedOrNull(card, card->init(user));
}

NameCardBanner::~NameCardBanner() = default;

bool NameCardBanner::init(const ge::ValueMap& user) {
    // Stored before anything is built, because buildPhoto reads the profile from the member.
    _user = user;
    if (!Node::init()) return false;
    setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    setContentSize(ge::Size(588, 628));
    // Clamped once, so a missing or too large rarity still gives usable frame names and colours
    // below.
    const int rarity = NameCardTables::clampRarity(mapValue(_user, "rarity").asInt());

    CardFrame::build(this, rarity);
    buildPhoto();
    placeChild(this, frameSprite("data_scene_banner_weekchampion.png"), 506, 115);
    if (ge::Label* titles =
            placeChild(this, numberLabel(ge::StringUtils::format("%d", mapValue(_user, "week_champion").asInt()), 50), 448, 86)) {
        // Anchored at its right edge, the number ends at x 448 and longer ones grow to the left.
        titles->setAnchorPoint(ge::Vec2(1, 0.5f));
    }
    // These frames count from 0: rarity 3 uses "data_scene_banner_cuites_2.png".
    placeChild(this, frameSprite(ge::StringUtils::format("data_scene_banner_cuites_%d.png", rarity - 1)), 126, 279);

    const std::string gender = mapValue(_user, "gender").asString();
    ge::Node* nameRow = pairRow(frameSprite("arena_banner_gender_" + gender + ".png"),
                                nameLabel(shortenName(mapValue(_user, "name").asString(), 10)), 10);
    // Anchored at its left edge, so names of different lengths all begin at x 205.
    nameRow->setAnchorPoint(ge::Vec2(0, 0.5f));
    placeChild(this, nameRow, 205, 248);

    if (ge::Sprite* mark = placeChild(this, frameSprite("data_scene_mark_0.png"), 131, 116)) {
        ge::Label* count =
            numberLabel(addThousandsSeparators(ge::StringUtils::format("%d", mapValue(_user, "star").asInt())), 60);
        // Only the count is scaled, so the sign beside it keeps its size.
        if (count) count->setScale(fitScale(count, 120));
        placeChild(mark, pairRow(count, frameSprite("arena_banner_mark_1.png"), 5), 96, 39);
    }
    return true;
}

void NameCardBanner::buildPhoto() {
    _photo = placeChild(this, photoFrame(profilePicture(mapValue(_user, "profile").asString())), 294, 445);
    _photo->setScale(1.35f);
}
