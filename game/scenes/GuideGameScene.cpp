/*
 * Builds the tutorial screen and keeps its text panel and its board in step. The board calls
 * showGuideText for a step; the label types the text out and its finish callback tells the board
 * that the step's text has ended. The board and the label may each be missing, so their uses are
 * guarded: without a label a step's text ends at once, and without a board the screen moves on to
 * a real game after the transition. The button leads to that same exit, startGame.
 */
#include "scenes/GuideGameScene.h"

#include <new>

#include "actions/DelayTime.h"
#include "actions/Repeat.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "armature/Armature.h"
#include "director/Director.h"
#include "base/Log.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "common/ScreenPictures.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/BaseBanner.h"
#include "panels/TalkingLabel.h"
#include "scene/Layer.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

namespace {

// Shared by both frames and the label, so that the text stays centred in the panel when it is
// moved.
const ge::Vec2 kTextPanelPosition(511, 304);

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The board's own list is
// joined in because this screen shows a board too.
const std::vector<std::string>& GuideGameScene::pictures() {
    static const std::vector<std::string> names =
        joinPictures({{"how_to_play_bg.png", "how_to_play_wave0.plist", "guide_game_scene.plist",
                       "how_to_play0.plist", "game_effect.plist"},
                      Board::pictures()});
    return names;
}

GuideGameScene* GuideGameScene::create() {
    auto* scene = new (std::nothrow) GuideGameScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

GuideGameScene::~GuideGameScene() = default;

// Parts that cannot be made are left out and init still succeeds; only a failure of the scene base
// makes it return false.
bool GuideGameScene::init() {
    // The scene base only: the game screen's own decorations are not wanted.
    if (!BaseScene::init()) return false;
    const ge::Size& size = getContentSize();
    if (ge::Sprite* background = fileSprite("how_to_play_bg.png")) {
        background->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
        _contentLayer->addChild(background);
    }
    _guideBoard = GuideBoard::create(this);
    if (_guideBoard) {
        // Set here because restoreGame starts the scripted game on this board later, with no
        // further set-up.
        _guideBoard->setServices(GameContext::getBoardServices());
        _guideBoard->setPosition(ge::Vec2(511, 802));
        _contentLayer->addChild(_guideBoard, 2);
    } else {
        ge::log("GuideGameScene: no tutorial board; the tutorial goes on to a real game");
    }
    // The inherited pointer refers to the same board, so getBoard answers for the tutorial too; it
    // is null when no board was made.
    _board = _guideBoard;

    const ge::Size window = ge::Director::getInstance()->getWinSize();
    if (armature::Armature* wave = sceneArmature("how_to_play_wave", true)) {
        wave->setPosition(ge::Vec2(window.width * 0.5f, window.height * 0.5f));
        _contentLayer->addChild(wave, 1, WAVE_TAG);
    }

    ge::Localization* texts = ge::Localization::getInstance();
    const std::string font = texts->getString("font_name");
    if (ge::Label* title =
            ge::Label::createWithTTF(texts->getString("guide_title"), font, static_cast<float>(scaledFontSize(89)))) {
        title->setColor(ge::Color3B(155, 102, 71));
        title->enableShadow(ge::Color4B(246, 240, 215, 255), ge::Size(4, -3), 0);
        title->setPosition(ge::Vec2(511, 1240));
        _contentLayer->addChild(title);
    }
    if (ge::ui::Scale9Sprite* frame = frameScale9("how_to_play_banner_0.png")) {
        frame->setContentSize(ge::Size(723, 222));
        frame->setPosition(kTextPanelPosition);
        _contentLayer->addChild(frame);
    }
    if (ge::ui::Scale9Sprite* frame = frameScale9("how_to_play_banner_1.png")) {
        // Smaller than the outer frame by 24 x 27, so a rim of 12 points at the sides and 13.5 at
        // top and bottom stays visible. The label's 630 x 150 area fits inside this one.
        frame->setContentSize(ge::Size(699, 195));
        frame->setPosition(kTextPanelPosition);
        _contentLayer->addChild(frame);
    }
    _textLabel = TalkingLabel::create(font, ge::Size(630, 150), 35);
    if (_textLabel) {
        // Reports the end of a step's text to the board; showGuideText makes the same call itself
        // when there is no label.
        _textLabel->setFinishCallback([this] {
            if (_guideBoard) _guideBoard->endStepText();
        });
        _textLabel->setColor(ge::Color3B(155, 102, 71));
        _textLabel->setPosition(kTextPanelPosition);
        _contentLayer->addChild(_textLabel);
    } else {
        ge::log("GuideGameScene: the font %s cannot be loaded; the steps show no text", font.c_str());
    }
    _skipButton = frameButton("how_to_play_btn_skip_0.png", "how_to_play_btn_skip_1.png");
    if (_skipButton) {
        _skipButton->setPosition(ge::Vec2(511, 163));
        _skipButton->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
        // SKIP_TAG has the same value as the game screen's RETURN_TAG, but the listener above
        // calls this class's onButton, which does not look at tags.
        _contentLayer->addChild(_skipButton, 1, SKIP_TAG);
    }
    return true;
}

void GuideGameScene::restoreGame() {
    if (_guideBoard) _guideBoard->newGame();
}

// Leaving waits for this point because init and restoreGame run before the scene change has ended.
void GuideGameScene::onTransitionFinished() {
    if (!_guideBoard) startGame();
}

void GuideGameScene::showGuideText(const std::string& text, bool isLast) {
    if (_textLabel) {
        // The second argument grows by a sixtieth per byte, so 120 bytes give 2.0. The size counts
        // bytes, not characters: in UTF-8 text a character beyond ASCII adds more than one
        // sixtieth.
        _textLabel->talk(text, static_cast<float>(text.size()) / 60.0f);
    }
    if (_guideBoard) _guideBoard->beginStepText();
    // With no label the finish callback never comes, so the step's text is ended right after it
    // began.
    if (!_textLabel && _guideBoard) _guideBoard->endStepText();
    if (isLast && _skipButton) {
        _skipButton->loadTextures("how_to_play_btn_start_0.png", "how_to_play_btn_start_1.png", "",
                                  ge::ui::TextureResType::PLIST);
        // One round lasts 2.2 seconds: a 1.4 second rest, then two pulses of 0.2 seconds up and
        // 0.2 down. It ends at scale 1.0, so the repeat starts without a jump.
        _skipButton->runAction(ge::RepeatForever::create(
            ge::Sequence::create(ge::DelayTime::create(1.4f), ge::ScaleTo::create(0.2f, 1.1f),
                                 ge::ScaleTo::create(0.2f, 1.0f), ge::ScaleTo::create(0.2f, 1.1f),
                                 ge::ScaleTo::create(0.2f, 1.0f))));
    }
}

void GuideGameScene::skipGuideText() {
    if (_textLabel) _textLabel->skip();
}

void GuideGameScene::onButton(ge::Ref*, ge::ui::Widget::TouchEventType type) {
    if (buttonTouchEnded(type)) {
        startGame();
    }
}

// The setting is written only if it is still set, and before the screen changes. Without a context
// or a user the game starts all the same.
void GuideGameScene::startGame() {
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    if (user && user->isFirstGuide()) user->setFirstGuide(false);
    goGame();
}
