#pragma once
// The how-to-play screen: a scripted game on the tutorial board (GuideBoard)
// with a title, a text panel in which each step's explanation is typed out,
// and a skip button that becomes a pulsing start button on the last step.
// Both lead to a real game (and clear the player's first-guide setting).
// It is a game screen (the board's calls, entering and leaving), but builds
// its own screen: no lights, scenery, return button, moves panel or
// ambience.
//
// A tutorial script that cannot be played (see GuideScript) leaves the
// screen without a board; once the screen is up it goes on to a real game as
// the skip button does.
#include <string>

#include "model/GuideBoard.h"
#include "scenes/GameScene.h"

class TalkingLabel;
namespace ge::ui {
class Button;
}  // namespace ge::ui

class GuideGameScene : public GameScene, public GuideBoardScene {
public:
    static constexpr int SKIP_TAG = 1;
    static constexpr int WAVE_TAG = 0;

    static GuideGameScene* create();
    // Its sheets and pictures: the tutorial's, the board's, and the game
    // screen's touch effect (see common/ScreenPictures.h).
    static const std::vector<std::string>& pictures();
    ~GuideGameScene() override;

    bool init() override;
    // Starts the scripted game.
    void restoreGame() override;
    // Without a playable script, goes on to a real game.
    void onTransitionFinished() override;

    // What the tutorial board asks.
    void showGuideText(const std::string& text, bool isLast) override;
    void skipGuideText() override;

    // The skip/start button's callback.
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    GuideBoard* getGuideBoard() const { return _guideBoard; }
    TalkingLabel* getTextLabel() const { return _textLabel; }
    ge::ui::Button* getSkipButton() const { return _skipButton; }

protected:
    GuideGameScene() = default;

private:
    // A real game; the first-guide setting is cleared.
    void startGame();

    TalkingLabel* _textLabel = nullptr;
    ge::ui::Button* _skipButton = nullptr;
    GuideBoard* _guideBoard = nullptr;
};
