/*
 * Shows the player's standing on a card and plays the change from the stored record to the
 * server's data. init lays the card out from the record; updateFromServer starts the star count
 * and the dial's turn side by side, and on a rise the dial's sequence calls levelUp between its
 * two turns, which recolours the card and starts the mascot's upgrade. Later steps are callbacks
 * inside actions, so stopping a node's actions also drops the steps it had left. The banner slides
 * the card in and out, and its shown flag keeps a repeated call from pushing or popping a mask
 * twice.
 */
#include "panels/ArenaNameCard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actions/ActionEase.h"
#include "sprites/Animate.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/RotateTo.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "director/Director.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/StringUtils.h"
#include "base/Touch.h"
#include "common/ExplodeRibbon.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/ScreenPictures.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "panels/IncreaseFormatLabel.h"
#include "panels/NameCardTables.h"
#include "scene/ClippingNode.h"
#include "scenes/ArenaScene.h"
#include "renderer/TextureCache.h"
#include "scenes/BaseScene.h"
#include "services/Server.h"
#include "sprites/Animation.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

using NameCardTables::clampRarity;

namespace {

// The progress towards the next rarity, 0 to 1 (a damaged record's too).
float clampProgress(float progress) { return std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f; }

// Seconds the dial takes to turn by the angle.
float dialTime(float degrees) { return std::fabs(degrees) / ArenaNameCard::DIAL_SPEED; }

// The sheet of the form's mascot is held with the screen's pictures from
// now on and starts decoding (the arena's own come with the change to it).
void holdMascotSheet(int form) {
    ScreenPictures* pictures = GameContext::currentScreenPictures();
    if (pictures) pictures->hold({NameCardTables::mascotSheet(form)});
}

// The same, loaded now.
void loadMascotSheet(int form) {
    ScreenPictures* pictures = GameContext::currentScreenPictures();
    if (!pictures) return;
    pictures->hold({NameCardTables::mascotSheet(form)});
    pictures->load(std::numeric_limits<double>::infinity());
    if (ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache()) cache->endPreloading();
}

}  // namespace

// ---------------------------------------------------------------------------
// Cutie

Cutie* Cutie::create(int form, std::function<void()> clickCallback) {
    const std::string frame = NameCardTables::mascotFrameName(form, "cellcute", 1);
    if (!hasFrame(frame)) return nullptr;
    auto* cutie = new Cutie();
    cutie->_clickCallback = std::move(clickCallback);
    return ge::ui::autoreleasedOrNull(cutie, cutie->initWithSpriteFrameName(frame));
}

// The listener lives only while the mascot is on the stage: onExit removes it, so a later onEnter
// does not add a second one.
void Cutie::onEnter() {
    Sprite::onEnter();
    auto* listener = ge::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ge::Touch* touch, ge::Event* event) { return onTouchBegan(touch, event); };
    _listeners.addWithSceneGraphPriority(listener, this);
}

void Cutie::onExit() {
    _listeners.removeAll();
    Sprite::onExit();
}

bool Cutie::onTouchBegan(ge::Touch* touch, ge::Event*) {
    // In node space the mascot's own scale is already taken out, so the unscaled content size is
    // the right bound: at scale 1.25 a picture 100 wide answers over 125 units of the card.
    const ge::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (p.x < 0 || p.y < 0 || p.x > _contentSize.width || p.y > _contentSize.height) return false;
    if (_clickCallback) _clickCallback();
    return true;
}

// ---------------------------------------------------------------------------
// ArenaNameCard

ArenaNameCard* ArenaNameCard::create() {
    auto* card = new ArenaNameCard();
    return ge::ui::autoreleasedOrNull(card, card->init());
}

// Works without a player too: the card then shows rarity 1, no progress and zero counts.
bool ArenaNameCard::init() {
    if (!Node::init()) return false;
    User* player = GameContext::currentUser();
    _rarity = clampRarity(player ? player->getRarity() : 1);
    setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    setContentSize(ge::Size(588, 628));

    _frame = CardFrame::build(this, _rarity);
    placeChild(this, photoFrame(profilePicture(player ? player->getProfile() : "")), 294, 267);

    // The dial: three sectors turning inside the box.
    auto* box = ge::ClippingNode::create();
    // The box picture serves twice: as the stencil, where only pixels with alpha above 0.05 let
    // the dial through, and as the background drawn beneath the dial.
    box->setAlphaThreshold(0.05f);
    box->setStencil(frameSprite("arena_banner_box.png"));
    placeChild(box, frameSprite("arena_banner_box.png"), 0, 0);
    placeChild(this, box, 294, 330);
    _dial = placeChild(box, ge::Node::create(), 0, -68);
    buildDial(_rarity);
    // Half the way to the next rarity, 0.5, turns the dial to -60 degrees.
    _dial->setRotation(-120 * clampProgress(player ? player->getRarityProgress() : 0.0f));

    placeChild(this, frameSprite("arena_banner_weekchampion.png"), 516, 96);
    _weekChampionLabel = placeChild(this, numberLabel("", 34), 471, 75);
    // Anchored at its right edge, the number grows to the left and keeps its distance from the
    // picture beside it.
    if (_weekChampionLabel) _weekChampionLabel->setAnchorPoint(ge::Vec2(1, 0.5f));
    setWeekChampion(player ? player->getWeekChampion() : 0);

    const std::string gender = player ? player->getGender() : "";
    placeChild(this,
               pairRow(frameSprite("arena_banner_gender_" + gender + ".png"),
                       nameLabel(shortenName(player ? player->getName() : "", 10)), 10),
               294, 131);

    _starMark = placeChild(this, frameSprite("arena_banner_mark_0.png"), 294, 443);
    if (_starMark) _starMark->setAnchorPoint(ge::Vec2(0.5f, 0));
    setStar(player ? player->getStar() : 0);

    // Must come before Cutie::create, which returns null when the first frame is not there.
    loadMascotSheet(_rarity);
    _cutie = placeChild(this, Cutie::create(_rarity, [this] { onCutieClicked(); }), 33, 112);
    if (_cutie) _cutie->setScale(1.25f);
    playIdle();
    return true;
}

// The sectors stand 120 degrees apart, the current rarity's at 0. With the dial at -120 the sector
// placed at 120 has come round to where the first one stood, so full progress shows the colour
// above in the current one's place. Old sectors are removed first, so this can be called again for
// a new rarity.
void ArenaNameCard::buildDial(int rarity) {
    _dial->removeAllChildren();
    const ge::Color3B colors[] = {NameCardTables::rarityColor(NameCardTables::Part::BOTTOM_BAND, rarity),
                                  NameCardTables::dialColorBelow(rarity), NameCardTables::dialColorAbove(rarity)};
    const float rotations[] = {0, -120, 120};
    for (int i = 0; i < 3; ++i) {
        if (ge::Sprite* sector = placeChild(_dial, frameSprite("arena_banner_bar_1.png"), 0, 0)) {
            sector->setColor(colors[i]);
            sector->setRotation(rotations[i]);
        }
    }
}

// Builds a new label for each call instead of changing the old one, because the number's width
// decides both its scale and how the row is centred. The pointer is cleared first, as removing the
// children takes the old label away.
void ArenaNameCard::setStar(int count) {
    _starLabel = nullptr;
    if (!_starMark) return;
    _starMark->removeAllChildren();
    _starLabel = IncreaseFormatLabel::create("erasbd.ttf", 60);
    if (_starLabel) {
        _starLabel->setValue(count);
        // A number 160 wide is shown at 0.75. The scale has to be set before pairRow, which
        // measures the scaled width.
        _starLabel->setScale(fitScale(_starLabel, 120));
    }
    placeChild(_starMark, pairRow(_starLabel, frameSprite("arena_banner_mark_1.png"), 5), 98, 82);
}

void ArenaNameCard::setWeekChampion(int count) {
    if (_weekChampionLabel) _weekChampionLabel->setString(addThousandsSeparators(ge::StringUtils::format("%d", count)));
}

// Frames are numbered from 1. The rate becomes a delay per frame, so 10 frames a second give 0.1;
// a rate of 0 gives a delay of 0 instead of a division by zero.
ge::Animation* ArenaNameCard::cutieAnimation(const std::string& action, int form) const {
    std::vector<std::string> names;
    const int count = NameCardTables::mascotFrameCount(action, form);
    for (int i = 1; i <= count; ++i) names.push_back(NameCardTables::mascotFrameName(clampRarity(form), action, i));
    const float rate = NameCardTables::mascotFrameRate(action);
    return animationOfFrames(names, rate > 0 ? 1.0f / rate : 0.0f);
}

// Stops whatever the mascot is playing first, so that two animations never change its frame at
// once. The pause of 3 seconds also gives the endless loop a length when the animation has no
// frames.
void ArenaNameCard::playIdle() {
    if (!_cutie) return;
    _cutie->stopAllActions();
    _cutie->runAction(ge::RepeatForever::create(
        ge::Sequence::create(ge::DelayTime::create(3.0f), ge::Animate::create(cutieAnimation("cellcute", _rarity)))));
}

void ArenaNameCard::onCutieClicked() {
    // The sound files count from 0, the rarities from 1: rarity 3 plays arena_cellcute_2.mp3.
    playGameEffect(ge::StringUtils::format("arena_cellcute_%d.mp3", _rarity - 1).c_str());
    if (!_cutie) return;
    // A click during the animation starts it over; the new sequence brings its own return to idle.
    _cutie->stopAllActions();
    _cutie->runAction(ge::Sequence::create(ge::Animate::create(cutieAnimation("click", _rarity)),
                                           ge::CallFunc::create([this] { playIdle(); })));
}

// The start of the animation comes from the player record and its end from the server's data, so
// the record must still hold the old rarity and progress when this is called. Nothing is written
// to the record here.
void ArenaNameCard::updateFromServer() {
    GameContext* context = GameContext::getInstance();
    const ge::ValueMap data = context && context->getServer() ? context->getServer()->getUserData() : ge::ValueMap();
    const int stars = mapValue(data, "star").asInt();
    const int rarity = clampRarity(mapValue(data, "rarity").asInt());
    const float progress = clampProgress(mapValue(data, "rarity_progress").asFloat());
    const int weekChampion = mapValue(data, "week_champion").asInt();
    User* player = GameContext::currentUser();
    const int oldRarity = clampRarity(player ? player->getRarity() : 1);
    const float oldProgress = clampProgress(player ? player->getRarityProgress() : 0.0f);

    // The mark swells and shrinks for 0.4 seconds while the label counts for 0.2. Only then does
    // setStar rebuild the row, fitted and centred for the final number.
    if (_starMark) {
        _starMark->runAction(ge::Sequence::create(ge::ScaleTo::create(0.2f, 1.2f), ge::ScaleTo::create(0.2f, 1.0f),
                                                  ge::CallFunc::create([this, stars] { setStar(stars); })));
    }
    if (_starLabel) _starLabel->countTo(0.2f, stars);
    playGameEffect("remove.mp3");
    setWeekChampion(weekChampion);

    const float angle = -120 * progress;
    _dial->stopAllActions();
    // A rise takes two turns with levelUp between them. From progress 0.75 to 0.5 of the next
    // rarity, the dial goes from -90 to -120 in 1 second, levelUp sets it back to 0, and it goes
    // on to -60 in 2 seconds. A rise of several rarities is played as one.
    if (rarity > oldRarity) {
        // Decoded while the dial turns.
        holdMascotSheet(rarity);
        _dial->runAction(ge::Sequence::create(ge::RotateTo::create(dialTime(120 * oldProgress - 120), -120),
                                              ge::CallFunc::create([this, rarity] { levelUp(rarity); }),
                                              ge::RotateTo::create(dialTime(angle), angle)));
    } else {
        // Without a rise one turn is enough: from 0.25 to 0.75 the dial goes from -30 to -90 in 2
        // seconds. The scene is told when it ends; in the other branch playUpgrade sees to that.
        _dial->runAction(ge::Sequence::create(ge::RotateTo::create(dialTime(angle + 120 * oldProgress), angle),
                                              ge::CallFunc::create([] { tellScene(); })));
    }
}

// The rarity is stored and its sheet loaded before playUpgrade, whose animation is made for
// _rarity from the frames at hand. The dial goes back to 0 together with its new colours.
// buildDial replaces only the dial's children, so the sequence that called this runs on to its
// last turn.
void ArenaNameCard::levelUp(int rarity) {
    _rarity = clampRarity(rarity);
    loadMascotSheet(_rarity);
    _frame.applyRarity(this, _rarity);
    _dial->setRotation(0);
    buildDial(_rarity);
    playUpgrade();
}

void ArenaNameCard::playUpgrade() {
    playGameEffect("arena_upgrade.mp3");
    if (_cutie) {
        _cutie->stopAllActions();
        // playIdle comes last because it stops all the mascot's actions, this sequence among them.
        _cutie->runAction(ge::Sequence::create(ge::Animate::create(cutieAnimation("upgrade", _rarity)),
                                               ge::DelayTime::create(2.0f), ge::CallFunc::create([] { tellScene(); }),
                                               ge::CallFunc::create([this] { playIdle(); })));
    } else {
        tellScene();
    }
    // Runs on the card itself, so a change of the mascot's animation does not cancel the cheer.
    runAction(ge::Sequence::create(ge::DelayTime::create(1.0f), ge::CallFunc::create([this] { playCheer(); })));
}

void ArenaNameCard::playCheer() {
    playGameEffect("arena_cheer.mp3");
    if (ExplodeRibbon* confetti = ExplodeRibbon::create("ribbon_1.png", 35)) {
        confetti->setPosition(_cutie ? _cutie->getPosition() : ge::Vec2(33, 112));
        // The largest int as z order puts the confetti in front of the card's other children.
        addChild(confetti, 2147483647);
    }
}

void ArenaNameCard::tellScene() {
    if (auto* arena = dynamic_cast<ArenaScene*>(ge::Director::getInstance()->getRunningScene())) {
        arena->onNameCardUpdated();
    }
}

// ---------------------------------------------------------------------------
// ArenaNameCardBanner

ArenaNameCardBanner* ArenaNameCardBanner::create() {
    auto* banner = new ArenaNameCardBanner();
    return ge::ui::autoreleasedOrNull(banner, banner->init());
}

bool ArenaNameCardBanner::init() {
    if (!Node::init()) return false;
    ge::Director* director = ge::Director::getInstance();
    setContentSize(ge::Size(1022, 1366));
    setAnchorPoint(ge::Vec2(0, 0));
    // The lower left corner sits on the screen's top edge, which leaves the whole panel out of
    // view.
    setPosition(0, director->getWinSize().height);
    if (auto* back = placeChild(this, frameScale9("arena_banner_banner_2.png"), 511, 500)) {
        back->setContentSize(ge::Size(684, 749));
    }
    _card = placeChild(this, ArenaNameCard::create(), 511, 468);
    const ge::Size visible = director->getVisibleSize();
    // A view of 640 by 1136 (1.775) counts as tall, one of 768 by 1024 (1.33) does not. Tall
    // screens get the back button 38 units further in. The width is tested first to avoid dividing
    // by zero.
    const bool tall = visible.width > 0 && visible.height / visible.width > 1.7;
    addFrameButton(this, "btn_data_back_0.png", "btn_data_back_1.png", ge::Vec2(tall ? 772 : 810, 984), 0, BACK_TAG,
                   [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onBackButton(sender, type); });
    return true;
}

// The panel comes to rest with its lower 1166 units on screen: in a window 1366 high it moves from
// y 1366 to 200. The optional action starts once the slide has ended.
void ArenaNameCardBanner::slideDown(ge::FiniteTimeAction* then) {
    const float height = ge::Director::getInstance()->getWinSize().height;
    auto* slide = ge::EaseBackOut::create(ge::MoveTo::create(0.3f, ge::Vec2(0, height - 1166)));
    runAction(then ? static_cast<ge::Action*>(ge::Sequence::create(slide, then)) : slide);
    playGameEffect("banner.mp3");
}

void ArenaNameCardBanner::show() {
    if (_shown) return;
    _shown = true;
    if (BaseScene* scene = runningBaseScene()) scene->pushBannerMask(-1);
    slideDown(nullptr);
}

// A panel already down updates its card at once; otherwise the update waits for the end of the
// slide, so that the player sees it. hide and dismiss pop a mask in either case, so with pushMask
// false they take the one that was there before.
void ArenaNameCardBanner::showAndUpdate(bool pushMask) {
    if (_shown) {
        if (_card) _card->updateFromServer();
        return;
    }
    _shown = true;
    if (pushMask) {
        if (BaseScene* scene = runningBaseScene()) scene->pushBannerMask(-1);
    }
    slideDown(ge::CallFunc::create([this] {
        if (_card) _card->updateFromServer();
    }));
}

// The flag changes as the slide starts, so a second tap on the back button pops no further mask.
// The panel stays in the scene, back where init put it, and can be shown again.
void ArenaNameCardBanner::hide() {
    if (!_shown) return;
    _shown = false;
    if (BaseScene* scene = runningBaseScene()) scene->popBannerMask();
    runAction(ge::EaseBackIn::create(ge::MoveTo::create(0.3f, ge::Vec2(0, ge::Director::getInstance()->getWinSize().height))));
}

void ArenaNameCardBanner::dismiss() {
    if (_shown) {
        _shown = false;
        if (BaseScene* scene = runningBaseScene()) scene->popBannerMask();
    }
    stopAllActions();
    // Leaving the parent can destroy the banner, so no member may be used after this.
    removeFromParentAndCleanup(true);
}

void ArenaNameCardBanner::onBackButton(ge::Ref*, ge::ui::Widget::TouchEventType type) {
    if (buttonTouchEnded(type)) {
        hide();
    }
}
