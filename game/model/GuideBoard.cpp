/*
 * Plays a fixed script on a normal board, keeping two separate counters: one for the text steps
 * and one for the generation steps. Text steps advance when the board waits for the player, and
 * generation steps when the board asks for new pieces. Two flags gate touches: _textShown holds
 * them back while a text is typed, and _acted while the board is busy. The screen must report the
 * start and end of each text, or the gate does not open.
 */
#include "model/GuideBoard.h"

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "common/Localization.h"
#include "model/Grid.h"
#include "model/LocalDataPort.h"
#include "model/Piece.h"

namespace {

constexpr int kSide = 6;
constexpr float kCellSide = 125.0f;
constexpr const char* kHandArmature = "how_to_play";

// A missing member reads as 0. GuideScript::check has already refused scripts where a level, row
// or column is missing.
int intMember(const ge::Value& entry, const char* key) {
    const ge::ValueMap& map = entry.asValueMap();
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second.asInt();
}

}  // namespace

GuideBoard* GuideBoard::create(GuideBoardScene* scene) {
    auto* board = new GuideBoard();
    if (board->init(scene)) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

GuideBoard::~GuideBoard() = default;

bool GuideBoard::init(GuideBoardScene* scene) {
    // The board comes first because the script is checked against its _rows and _cols.
    if (!Board::init(kSide, kSide, ge::Size(kCellSide, kCellSide), scene)) return false;
    _guideScene = scene;

    const ge::ValueMap map = LocalDataPort::getInstance()->readJsonFile(GuideScript::FILE_NAME);
    std::string problem;
    if (map.empty()) {
        problem = "it is missing, empty or not a JSON object";
    } else if (!_script.read(map)) {
        problem = "a member is not a list";
    }
    // Runs only when the lists were read, so the first problem found is the one logged.
    if (problem.empty()) _script.check(_rows, _cols, &problem);
    if (!problem.empty()) {
        ge::log("GuideBoard: the tutorial script %s is refused: %s", GuideScript::FILE_NAME, problem.c_str());
        return false;
    }
    // showNextStep counts up before it reads, so -1 makes its first call open step 0.
    _textStep = -1;
    _generationStep = 0;
    // Touches are refused until the first onWaitingForPlayer clears this.
    _acted = true;

    _handLayer = ge::Node::create();
    addChild(_handLayer, 1);
    if (armature::ArmatureDataManager::getInstance()->getArmatureData(kHandArmature)) {
        _hand = armature::Armature::create(kHandArmature);
    } else {
        ge::log("GuideBoard: no armature \"%s\": the tutorial shows no hand", kHandArmature);
    }
    if (_hand) {
        _hand->setVisible(false);
        _hand->getAnimation()->playWithIndex(0, -1, -1);
        _handLayer->addChild(_hand);
    }
    return true;
}

// Also false for an index outside the script, in which case row and col keep the caller's values.
bool GuideBoard::stepCell(int step, int* row, int* col) const {
    if (step < 0 || step >= stepCount()) return false;
    const ge::Value& entry = _script.touchable[static_cast<size_t>(step)];
    *row = intMember(entry, "r");
    *col = intMember(entry, "c");
    return !(*row == -1 && *col == -1);
}

// ---- steps -------------------------------------------------------------------

void GuideBoard::showNextStep() {
    ++_textStep;
    if (_textStep >= stepCount()) return;
    int row = -1, col = -1;
    const bool hasCell = stepCell(_textStep, &row, &col);
    if (_hand) {
        if (!hasCell) _hand->setVisible(false);
        // Set while the hand is still hidden for a normal step; endStepText shows it once the text
        // is complete.
        _hand->setPosition(getGridPosition(row, col));
    }
    const std::string text =
        ge::Localization::getInstance()->getString(GuideScript::textKey(_script.touchable[static_cast<size_t>(_textStep)]));
    // Without a scene the text is not shown and no call to endStepText follows from here.
    if (_guideScene) _guideScene->showGuideText(text, _textStep == stepCount() - 1);
}

void GuideBoard::beginStepText() { _textShown = false; }

void GuideBoard::endStepText() {
    _textShown = true;
    int row = -1, col = -1;
    // The last step, and a step without a cell, point at nothing.
    if (_textStep >= stepCount() - 1 || !stepCell(_textStep, &row, &col) || !_hand) return;
    _hand->setVisible(true);
    _hand->getAnimation()->playWithIndex(0, -1, -1);
}

void GuideBoard::onPlayerAction() {
    // Closes the touch gate until the board waits again, so one step takes one action.
    _acted = true;
    if (_hand) _hand->setVisible(false);
}

void GuideBoard::onWaitingForPlayer() {
    _acted = false;
    showNextStep();
}

// ---- touches -----------------------------------------------------------------

bool GuideBoard::onTouchBegan(ge::Touch* touch, ge::Event* event) {
    // This touch only completes the text. It is not passed to the board, even if it lands on the
    // step's cell.
    if (!_textShown) {
        if (_guideScene) _guideScene->skipGuideText();
        return false;
    }
    int row = -1, col = -1;
    if (_acted || !stepCell(_textStep, &row, &col)) return false;
    const ge::Vec2 point = convertToNodeSpace(touch->getLocation());
    const ge::Size& size = getContentSize();
    if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height) return false;
    // With 125-point cells, a touch at (130, 260) is column 1, row 2. The range test above must
    // come first, because the cast rounds toward zero and -5 would count as cell 0.
    if (static_cast<int>(point.y / _cellSize.height) != row || static_cast<int>(point.x / _cellSize.width) != col) {
        return false;
    }
    return Board::onTouchBegan(touch, event);
}

void GuideBoard::touchEmptyGrid(Grid* grid) {
    if (!_selected || grid->getState() == GridState::UNREACHABLE) {
        grid->shake(false);
        playEffect("grid_forbid_0");
        return;
    }
    // With a piece selected, a cell whose state is NONE does nothing.
    if (grid->getState() == GridState::REACHABLE) movePiece(_selected, grid);
}

// ---- the scripted game ---------------------------------------------------------

void GuideBoard::newGame() {
    for (const ge::Value& entry : _script.firstFruit) {
        Grid* grid = getGrid(intMember(entry, "r"), intMember(entry, "c"));
        Piece* piece = grid && grid->isEmpty() ? Piece::create(intMember(entry, "level"), PieceState::IDLE) : nullptr;
        if (piece) addIdlePiece(piece, grid);
    }
    // The opening pieces are placed first, so that the first generation step sees their cells as
    // taken.
    generatePieces();
    updateEdges();
}

void GuideBoard::generatePieces() {
    _state = BoardState::GENERATING;
    _removedThisTurn = 0;
    const int steps = static_cast<int>(_script.nextFruit.size());
    // Kept from before the count goes up, because the tests below are about this call. With 3
    // generation steps, calls 0 to 2 place pieces and call 3 opens the closing text.
    const int step = _generationStep;
    bool placed = false;
    if (step < steps) {
        for (const ge::Value& entry : _script.nextFruit[static_cast<size_t>(step)].asValueVector()) {
            Grid* grid = getGrid(intMember(entry, "r"), intMember(entry, "c"));
            // The script check does not compare these cells with the pieces on the board, so a
            // taken cell can turn up during play. The other pieces of the step still come.
            if (!grid || !grid->isEmpty()) {
                ge::log("GuideBoard: the cell of a new piece of step %d is taken; the piece is left out", step);
                continue;
            }
            Piece* piece = Piece::create(intMember(entry, "level"), PieceState::IDLE);
            if (!piece) continue;
            addNewPiece(piece, grid);
            placed = true;
        }
    }
    ++_generationStep;
    // _state stays GENERATING here.
    if (step == steps) {
        // The board stays out of play; the screen's start button ends the
        // tutorial.
        showNextStep();
    } else if (!placed) {
        // No new piece arrived in this step, so the turn is handed over directly.
        _state = BoardState::PLAYER_TURN;
        onWaitingForPlayer();
    }
}

// Empty, so a request to save leaves the player's real game alone.
void GuideBoard::saveGame() {}
