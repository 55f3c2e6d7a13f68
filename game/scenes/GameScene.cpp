/*
 * Runs the screen of a game from the saved board to the final score. init lays out the scenery and
 * creates the board; onEnter adds the tap effect and loads the saved game. Scoring needs
 * startScoring first, which makes the panel and label, then updateScore as the total grows, then
 * showScoreBoard, which stores the result and fades in tiles. The last tile reaches onTileShown,
 * which brings up the replay button and the share panel. _scoring and the busy flag hold the
 * player back meanwhile, and replay opens a new screen instead of resetting this one.
 */
#include "scenes/GameScene.h"

#include <climits>
#include <new>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/EaseElastic.h"
#include "actions/FadeTo.h"
#include "actions/JumpBy.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "armature/Armature.h"
#include "audio/SimpleAudioEngine.h"
#include "director/Director.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "common/ScreenPictures.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/GameRandom.h"
#include "model/GameSave.h"
#include "model/User.h"
#include "panels/BaseBanner.h"
#include "panels/IncreaseLabel.h"
#include "panels/MoveBanner.h"
#include "panels/ShareBanner.h"
#include "scene/Layer.h"
#include "services/GameCenterPort.h"
#include "services/Social.h"
#include "sprites/SpriteBatchNode.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"

namespace {

// Shared by the board and the score panel, so that the panel lies exactly over the board.
const ge::Vec2 kBoardPosition(509, 597);
constexpr const char* kScoreFont = "erasbd.ttf";

// Null without a game context or a user. A user therefore proves that the context exists, which is
// why callers use the context after testing only the user.
User* currentUser() {
    GameContext* context = GameContext::getInstance();
    return context ? context->getUser() : nullptr;
}

}  // namespace

// The lists of the board and the share panel are joined in because both appear on this screen. An
// armature's sheet is its name plus "0.plist", so game_bg_tree_10.plist belongs to game_bg_tree_1.
const std::vector<std::string>& GameScene::pictures() {
    static const std::vector<std::string> names = joinPictures(
        {{"game_bg.png", "lights.plist", "game_bg_wave0.plist", "game_bg_chair0.plist", "game_bg_tree_10.plist",
          "game_bg_boat0.plist", "game_scene.plist", "game_effect.plist", "score_board.plist"},
         Board::pictures(), ShareBanner::pictures()});
    return names;
}

GameScene* GameScene::create() {
    auto* scene = new (std::nothrow) GameScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!BaseScene::init()) return false;
    const ge::Size& size = getContentSize();
    if (ge::Sprite* background = fileSprite("game_bg.png")) {
        background->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
        _contentLayer->addChild(background, 0);
    }
    addLights(_contentLayer, 6);

    const ge::Size window = ge::Director::getInstance()->getWinSize();
    // The z values put the tree above the board (2) and the score panel (3), while the wave stays
    // behind both.
    const struct {
        const char* name;
        ge::Vec2 position;
        int z;
    } scenery[] = {
        {"game_bg_chair", {202, 115}, 2},
        {"game_bg_tree_1", {54, 232}, 4},
        {"game_bg_boat", {723, 76}, 2},
        {"game_bg_wave", {window.width * 0.5f, window.height * 0.5f}, 1},
    };
    for (const auto& s : scenery) {
        if (armature::Armature* node = sceneArmature(s.name, true)) {
            node->setPosition(s.position);
            _contentLayer->addChild(node, s.z);
        }
    }

    const float r = visibleAspectRatio();
    // Kept for a ratio outside both ranges below, such as 1.33 or 1.65; 1.5 takes the first pair
    // and 1.78 the second.
    ge::Vec2 buttonPosition(159, 1221);
    ge::Vec2 panelPosition(820, 1223);
    if (r > 1.4 && r < 1.6) {
        buttonPosition = ge::Vec2(183, 1227);
        panelPosition = ge::Vec2(776, 1226);
    } else if (r > 1.7) {
        buttonPosition = ge::Vec2(233, 1214);
        panelPosition = ge::Vec2(726, 1219);
    }
    if (ge::ui::Button* back = frameButton("btn_game_return_0.png", "btn_game_return_1.png")) {
        back->setPosition(buttonPosition);
        back->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
        _contentLayer->addChild(back, 8, RETURN_TAG);
    }
    if (MoveBanner* moves = MoveBanner::create()) {
        moves->setPosition(panelPosition);
        _contentLayer->addChild(moves, 8);
    }

    createBoard();
    _ambienceId = playGameEffect(AMBIENCE, true);
    return true;
}

// Six by six cells of 125 make a square of 750. The services are set here, before onEnter loads a
// game into the board. On failure _board stays null and init still succeeds, so the other methods
// test it before use.
Board* GameScene::createBoard() {
    _board = Board::create(6, 6, ge::Size(125, 125), this);
    if (!_board) {
        ge::log("GameScene: the board cannot be made (its sheet \"%s\" is missing)", Board::GRIDS_TEXTURE);
        return nullptr;
    }
    _board->setServices(GameContext::getBoardServices());
    _board->setPosition(kBoardPosition);
    _contentLayer->addChild(_board, 2);
    return _board;
}

void GameScene::restoreGame() {
    GameContext* context = GameContext::getInstance();
    if (!_board || !context || !context->getGameSave()) return;
    _board->loadGame(context->getGameSave()->load());
}

void GameScene::onEnter() {
    BaseScene::onEnter();
    auto* taps = ge::EventListenerTouchOneByOne::create();
    // Lets the same touch go on to the board and the buttons, since the effect is only decoration.
    // Adding the listener through _listeners makes BaseScene::onExit remove it.
    taps->setSwallowTouches(false);
    taps->onTouchBegan = [this](ge::Touch* touch, ge::Event*) { return onTapEffect(touch); };
    _listeners.addWithFixedPriority(taps, 1);
    restoreGame();
}

void GameScene::onExit() {
    audio::SimpleAudioEngine* audio = audio::SimpleAudioEngine::getInstance();
    audio->stopEffect(_ambienceId);
    audio->stopBackgroundMusic();
    BaseScene::onExit();
}

bool GameScene::onTapEffect(ge::Touch* touch) {
    if (hasBanner()) return false;
    const ge::Vec2 point = _contentLayer->convertToNodeSpace(touch->getLocation());
    if (ge::Sprite* ring = frameSprite("touch_effect_0.png")) {
        ring->setPosition(point);
        _contentLayer->addChild(ring, INT_MAX);
        ring->runAction(ge::Sequence::create(ge::FadeOut::create(0.8f), ge::RemoveSelf::create(true)));
    }
    if (ge::Sprite* burst = frameSprite("touch_effect_1.png")) {
        burst->setPosition(point);
        burst->setScale(0.0f);
        _contentLayer->addChild(burst, INT_MAX);
        burst->runAction(ge::Sequence::create(
            ge::Spawn::create(ge::EaseOut::create(ge::ScaleTo::create(0.4f, 1.0f), 2.0f),
                              ge::EaseIn::create(ge::FadeOut::create(0.4f), 2.0f)),
            ge::RemoveSelf::create(true)));
    }
    playGameEffect("button_1.mp3");
    return true;
}

// Return is refused while _scoring is set, because the result is not stored until showScoreBoard.
// Replay needs no such test: its button is made only after the last tile has reported.
void GameScene::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    const int tag = senderTag(sender);
    if (tag == REPLAY_TAG) {
        goGame();
    } else if (tag == RETURN_TAG && !_scoring) {
        goBack();
    }
}

// ---- the end of a game ---------------------------------------------------------

void GameScene::showScoreNotice() {
    ge::Localization* texts = ge::Localization::getInstance();
    ge::Label* notice = ge::Label::createWithTTF(texts->getString("notice_score"), texts->getString("font_name"),
                                                 static_cast<float>(scaledFontSize(60)));
    if (!notice) {
        ge::log("GameScene: the score notice's font cannot be loaded; the notice is left out");
        return;
    }
    notice->setColor(ge::Color3B(254, 255, 192));
    notice->enableShadow(ge::Color4B(219, 170, 110, 255), ge::Size(4, -7), 0);
    notice->setPosition(ge::Vec2(515, 1025));
    _contentLayer->addChild(notice, 5, NOTICE_TAG);
    // Up 20 and down 20 cancel out every 0.8 s, so the endless loop does not drift. It lasts until
    // startScoring removes the notice by its tag.
    notice->runAction(ge::RepeatForever::create(ge::Sequence::create(ge::MoveBy::create(0.4f, ge::Vec2(0, 20)),
                                                                     ge::MoveBy::create(0.4f, ge::Vec2(0, -20)))));
}

// Call it once for a game, as each call adds another panel. The busy flag blocks touches, and
// _scoring blocks the return button on its own account.
void GameScene::startScoring() {
    _scoring = true;
    setBusy(true);
    _contentLayer->removeChildByTag(NOTICE_TAG, true);

    _scorePanel = ge::Node::create();
    _scorePanel->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    // Equal to the board's 6 times 125, so showScoreBoard can use the board's grid positions
    // unchanged inside the panel.
    _scorePanel->setContentSize(ge::Size(750, 750));
    _scorePanel->setPosition(kBoardPosition);
    _contentLayer->addChild(_scorePanel, 3);

    _scoreLabel = IncreaseLabel::create(kScoreFont, 120);
    if (_scoreLabel) {
        _scoreLabel->setColor(ge::Color3B(147, 102, 59));
        _scoreLabel->enableShadow(ge::Color4B(255, 235, 221, 255), ge::Size(4, -5), 0);
        // Above the panel's top edge at 750. The panel's corner is at (509 - 375, 597 - 375) =
        // (134, 222), which puts the label at (510, 1053) on the content layer, close to where the
        // notice was.
        _scoreLabel->setPosition(ge::Vec2(376, 831));
        _scoreLabel->setValue(_board ? _board->getTotalScore() : 0);
        _scorePanel->addChild(_scoreLabel, 2);
    } else {
        ge::log("GameScene: the score font %s cannot be loaded; the score is not shown", kScoreFont);
    }
    audio::SimpleAudioEngine::getInstance()->playBackgroundMusic(MUSIC, true);
}

// After 0.3 s the count and a jump of 40 start together and last 0.3 s each. The total is read
// when the callback runs, so points added during the wait are counted too. The jump has no offset
// and ends where it began.
void GameScene::updateScore() {
    if (!_scoreLabel) return;
    _scoreLabel->runAction(ge::Sequence::create(ge::DelayTime::create(0.3f), ge::CallFunc::create([this] {
                                                    _scoreLabel->countTo(0.3f, _board ? _board->getTotalScore() : 0);
                                                }),
                                                ge::JumpBy::create(0.3f, ge::Vec2::ZERO, 40.0f, 1)));
}

void GameScene::showScoreBoard() {
    _tilesShown = 0;
    if (_scorePanel && _board) {
        auto* tiles = ge::SpriteBatchNode::create("score_board.pvr.gez", 29);
        if (tiles) _scorePanel->addChild(tiles);
        // 36 for a six by six board. Each cell reports to onTileShown once, after its fade or at
        // once if it has no tile; a cell that did not report would leave the screen busy.
        const int count = _board->getRows() * _board->getCols();
        for (int i = 0; i < _board->getRows(); ++i) {
            for (int j = 0; j < _board->getCols(); ++j) {
                // With a wait of 0.5 the tile starts to appear at 0.8 s and is full at 1.1 s. The
                // number is drawn even for a cell without a tile.
                const float wait = GameRandom::unit();
                ge::Sprite* tile = tiles ? frameSprite("score_board_grid.png") : nullptr;
                if (!tile) {
                    // The board goes on without its tiles.
                    onTileShown(count);
                    continue;
                }
                tile->setOpacity(0);
                tile->setPosition(_board->getGridPosition(i, j));
                tiles->addChild(tile);
                tile->runAction(ge::Sequence::create(ge::DelayTime::create(0.3f), ge::DelayTime::create(wait),
                                                     ge::FadeIn::create(0.3f),
                                                     ge::CallFunc::create([this, count] { onTileShown(count); })));
            }
        }
    }

    GameContext* context = GameContext::getInstance();
    User* user = currentUser();
    // Stored at once, without waiting for the tiles. The result is recorded before the best score
    // is read, so this game counts in what is posted.
    if (user && _board) {
        const int total = _board->getTotalScore();
        user->setLastScore(total);
        user->recordGameResult(total, _board->getBestFruit());
        if (context->getGameSave()) context->getGameSave()->save(_board);
        GameCenterPort::postScoreToGameCenter("high_score", user->getBestScore());
    }
    // With the result stored, onButton may accept return again; while tiles are still fading in,
    // the busy flag keeps touches away.
    _scoring = false;

    // Leaves after 1 s and takes 1.4 s to settle at y 474, between the total's heading at 600 and
    // the replay button at 248.
    if (_scoreLabel) {
        _scoreLabel->runAction(ge::Sequence::create(
            ge::DelayTime::create(1.0f), ge::CallFunc::create([] { playGameEffect("move.mp3"); }),
            ge::EaseElasticOut::create(ge::MoveTo::create(1.4f, ge::Vec2(376, 474)), 0.3f)));
    }
}

// Goes on only for the call that completes the count, so the heading and the button are made once
// and the screen is released once.
void GameScene::onTileShown(int count) {
    if (++_tilesShown != count) return;
    if (_scorePanel) {
        if (ge::Sprite* total = frameSprite("total_score.png")) {
            total->setOpacity(0);
            total->setPosition(ge::Vec2(379, 600));
            _scorePanel->addChild(total, 1);
            total->runAction(ge::EaseIn::create(ge::FadeIn::create(0.75f), 2.0f));
        }
        if (ge::ui::Button* replay = frameButton("btn_replay_0.png", "btn_replay_1.png")) {
            replay->setOpacity(0);
            replay->setPosition(ge::Vec2(375, 248));
            replay->addTouchEventListener(
                [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
            _scorePanel->addChild(replay, 1, REPLAY_TAG);
            // The share panel waits for the button's fade of 0.75 s. Without a button it is asked
            // for directly, so it does not depend on that picture.
            replay->runAction(ge::Sequence::create(ge::EaseIn::create(ge::FadeIn::create(0.75f), 2.0f),
                                                   ge::CallFunc::create([this] { showShareBanner(); })));
        } else {
            showShareBanner();
        }
    }
    _scoring = false;
    setBusy(false);
}

// updateHighScore stands last in the test so that it is called only when a social login is in
// place; moved forward, it would also run for players who are not logged in.
void GameScene::showShareBanner() {
    GameContext* context = GameContext::getInstance();
    User* user = currentUser();
    if (!user || !context->getSocial() || !context->getSocial()->isLoggedIn() || !user->updateHighScore()) return;
    if (ShareBanner* banner = ShareBanner::create()) {
        _bannerLayer->addChild(banner);
        banner->show();
    }
}
