/*
 * Assembles the card's coloured frame and a player's clipped photo out of sprite frames.
 * CardFrame::build adds the pieces in drawing order and leaves all tinting to applyRarity, which
 * can be called again on the returned struct when the rarity changes. The struct only points to
 * the pieces; the card holds them as children, so it must not be used after the card is gone.
 */
#include "panels/NameCardParts.h"

#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "panels/NameCardTables.h"
#include "scene/ClippingNode.h"
#include "services/ZVKSpriteURL.h"
#include "sprites/Sprite.h"
#include "ui/Scale9Sprite.h"

using NameCardTables::Part;
using NameCardTables::rarityColor;

CardFrame CardFrame::build(ge::Node* card, int rarity) {
    CardFrame frame;
    placeChild(card, frameSprite("arena_data_banner_section_2.png"), 294, 35);
    frame.topBand = placeChild(card, frameSprite("arena_data_banner_section_1.png"), 294, 596);
    frame.background = placeChild(card, frameScale9("arena_banner_banner_0.png"), 294, 319);
    if (frame.background) frame.background->setContentSize(ge::Size(588, 564));
    if (rarity > 1) {
        frame.level = placeChild(card, frameSprite(ge::StringUtils::format("arena_lv_%d.png", NameCardTables::clampRarity(rarity))), 294, 642);
    }
    frame.bottomBand = placeChild(card, frameSprite("arena_data_banner_section_0.png"), 294, 109);
    frame.applyRarity(card, rarity);
    return frame;
}

void CardFrame::applyRarity(ge::Node* card, int rarity) {
    if (topBand) topBand->setColor(rarityColor(Part::TOP_BAND, rarity));
    if (background) background->setColor(rarityColor(Part::BACKGROUND, rarity));
    if (bottomBand) bottomBand->setColor(rarityColor(Part::BOTTOM_BAND, rarity));
    if (rarity <= 1) return;
    const std::string name = ge::StringUtils::format("arena_lv_%d.png", NameCardTables::clampRarity(rarity));
    if (level) {
        // Swapping the frame keeps the sprite and its position. If the new frame is missing, the
        // old level stays visible.
        if (hasFrame(name)) level->setSpriteFrame(name);
    } else {
        // Reached when a card built at rarity 1 rises later, say to 3, as build made no level
        // sprite for it.
        level = placeChild(card, frameSprite(name), 294, 642);
    }
}

ge::Node* photoFrame(ge::Node* picture) {
    auto* node = ge::Node::create();
    node->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    ge::Sprite* frame = frameSprite("arena_banner_photo_0.png");
    ge::Sprite* shape = frameSprite("arena_banner_photo_1.png");
    // The same frame is needed twice: the stencil only cuts and is not drawn, while the other
    // sprite is the visible backing.
    ge::Sprite* stencil = frameSprite("arena_banner_photo_1.png");
    const ge::Size frameSize = frame ? frame->getContentSize() : ge::Size::ZERO;
    const ge::Size shapeSize = shape ? shape->getContentSize() : ge::Size::ZERO;
    node->setContentSize(frameSize);
    placeChild(node, frame, frameSize.width / 2, frameSize.height / 2, 1);

    auto* clip = ge::ClippingNode::create();
    // Makes the stencil's transparent pixels cut the picture; without a threshold its whole
    // rectangle would let it through.
    clip->setAlphaThreshold(0.05f);
    // Centres the shape in the frame: widths of 200 and 180 would move the clip 10 to the right.
    clip->setPosition((frameSize.width - shapeSize.width) / 2, (frameSize.height - shapeSize.height) / 2);
    node->addChild(clip);
    const ge::Vec2 center(shapeSize.width / 2, shapeSize.height / 2);
    if (stencil) {
        stencil->setPosition(center);
        clip->setStencil(stencil);
    }
    placeChild(clip, shape, center.x, center.y);
    // Added after the shape, so the picture covers it once it has something to draw.
    placeChild(clip, picture, center.x, center.y);
    return node;
}

ge::Node* profilePicture(const std::string& base64Address) {
    return ZVKSpriteURL::create(decodeBase64String(base64Address), ge::Size(176, 176));
}
