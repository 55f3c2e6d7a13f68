#pragma once
// The play screen: the board in the middle of a beach with drifting lights
// and animated scenery, a return button, the moves panel and a tap effect.
// It also runs the end of a game: the notice when the board is full, the
// score counting up while the board clears itself, the score board with its
// tiles, the result recorded (and posted through the player record), a
// replay button and, for a new high score while logged in, the share offer.
//
// Entering restores the saved game (or starts a new one); the board saves
// itself on the save notice and when it leaves the screen.
#include <cstdint>

#include "model/BoardScene.h"
#include "scenes/BaseScene.h"
#include "ui/Widget.h"

class Board;
class IncreaseLabel;

class GameScene : public BaseScene, public virtual BoardScene {
public:
    static constexpr int RETURN_TAG = 1;
    static constexpr int REPLAY_TAG = 2;
    static constexpr int NOTICE_TAG = 1000;
    static constexpr const char* AMBIENCE = "sea_0.mp3";
    static constexpr const char* MUSIC = "bg_music_0.mp3";

    static GameScene* create();
    // Its sheets and pictures, its board's and panels' among them (see
    // common/ScreenPictures.h).
    static const std::vector<std::string>& pictures();
    ~GameScene() override;

    bool init() override;
    // The tap effect, then restoreGame.
    void onEnter() override;
    // Stops the ambience and the music.
    void onExit() override;

    // The board: 6 x 6 cells of 125 points at (509, 597) on the content layer.
    virtual Board* createBoard();
    // The saved game, or a new one.
    virtual void restoreGame();

    // What the board asks and tells.
    bool hasBanner() const override { return BaseScene::hasBanner(); }
    void showScoreNotice() override;
    void startScoring() override;
    void updateScore() override;
    void showScoreBoard() override;

    // The return (tag 1) and replay (tag 2) buttons' callback.
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);
    // The share offer: a new high score while logged in.
    void showShareBanner();

    Board* getBoard() const { return _board; }
    bool isScoring() const { return _scoring; }
    ge::Node* getScorePanel() const { return _scorePanel; }
    IncreaseLabel* getScoreLabel() const { return _scoreLabel; }

protected:
    GameScene() = default;

    // The tap effect's began callback.
    bool onTapEffect(ge::Touch* touch);
    // A score-board tile has faded in; `count` is the number of tiles.
    void onTileShown(int count);

    ge::Node* _scorePanel = nullptr;
    IncreaseLabel* _scoreLabel = nullptr;
    int _tilesShown = 0;
    bool _scoring = false;
    Board* _board = nullptr;  // a child of the content layer
    std::uint32_t _ambienceId = static_cast<std::uint32_t>(-1);
};
