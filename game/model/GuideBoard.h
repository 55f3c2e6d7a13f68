#pragma once
// The board of the tutorial. Its opening position and its new pieces come
// from the script "guide_config.json" (see GuideScript) instead of the random
// draws, and it leads the player step by step: each step has its screen type
// a text, points a hand at the one cell the player may tap, and takes only
// that tap. Moves are never spent (a player without moves still cannot play)
// and nothing is saved.
//
// A step: showNextStep -> the screen types the text (a touch shows it whole)
// -> endStepText (the hand shows) -> the tap on the step's cell -> the board
// acts (onPlayerAction: the hand hides) -> the board waits again
// (onWaitingForPlayer) -> the next step. After the last generation step the
// last step opens and the board takes no more part.
#include <string>

#include "base/Value.h"
#include "model/Board.h"
#include "model/BoardScene.h"
#include "model/GuideScript.h"

namespace armature {
class Armature;
}

// What the tutorial board asks of its screen besides a board's questions.
class GuideBoardScene : public virtual BoardScene {
public:
    // Types a step's text; the screen calls GuideBoard::beginStepText, and
    // GuideBoard::endStepText once the text is complete.
    virtual void showGuideText(const std::string& text, bool isLast) = 0;
    // Shows the text being typed whole at once.
    virtual void skipGuideText() = 0;
};

class GuideBoard : public Board {
public:
    // A 6 x 6 board of 125-point cells playing the script; null when the
    // script is refused (logged with what is wrong) or the board cannot be
    // made. `scene` may be null.
    static GuideBoard* create(GuideBoardScene* scene);

    ~GuideBoard() override;

    // The screen started typing a step's text.
    void beginStepText();
    // The text is complete: the hand shows, unless this is the last step.
    void endStepText();
    // Opens the next step (nothing when none is left).
    void showNextStep();

    // The tutorial is never saved.
    void saveGame() override;
    void onPlayerAction() override;
    void onWaitingForPlayer() override;
    // A touch while a text is typed shows it whole; while a step waits, only
    // a touch on the step's cell reaches the board.
    bool onTouchBegan(ge::Touch* touch, ge::Event* event) override;
    // A reachable cell takes the selected piece without spending a move.
    void touchEmptyGrid(Grid* grid) override;
    // The script's opening pieces, then its first generation step.
    void newGame() override;
    // The script's next generation step; after the last one, the last step.
    void generatePieces() override;

    // The index of the current step (-1 before the first).
    int getTextStep() const { return _textStep; }
    int getGenerationStep() const { return _generationStep; }
    bool hasActed() const { return _acted; }
    bool isTextShown() const { return _textShown; }
    // The pointing hand; null when its armature is missing.
    armature::Armature* getHand() const { return _hand; }

protected:
    GuideBoard() = default;
    // Board::init with 6 x 6 cells of 125 points, the script, and the hand.
    bool init(GuideBoardScene* scene);

private:
    // The step's cell; false when it names none.
    bool stepCell(int step, int* row, int* col) const;
    int stepCount() const { return static_cast<int>(_script.touchable.size()); }

    GuideBoardScene* _guideScene = nullptr;  // not owned
    GuideScript _script;
    ge::Node* _handLayer = nullptr;
    int _generationStep = 0;
    int _textStep = -1;
    bool _acted = true;
    bool _textShown = false;
    armature::Armature* _hand = nullptr;  // child of the hand layer
};
