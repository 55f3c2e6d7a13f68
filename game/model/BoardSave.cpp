// The board as a saved game, and its restoring.
#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "model/Board.h"
#include "model/BoardScene.h"
#include "model/BoardServices.h"
#include "model/GameSave.h"
#include "model/Grid.h"
#include "model/Piece.h"

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

namespace {

// A missing key and a stored null read the same here. The result can refer into the map, so the
// map must outlive it.
const Value& member(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

bool isNone(const Value& value) { return value.getType() == Value::Type::NONE; }

bool isNumber(const Value& value) {
    switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: return true;
        default: return false;
    }
}

// A whole number within [low, high].
bool isWholeIn(const Value& value, double low, double high) {
    if (!isNumber(value)) return false;
    const double v = value.asDouble();
    return v >= low && v <= high && std::floor(v) == v;
}

// A saved cell: a standing piece of level 1 to 11, or a bubble of an ordinary
// level or a wildcard (the top piece never comes in a bubble).
bool isSavedLevel(const Value& value) {
    if (isNone(value)) return true;
    // The sign carries the bubble: -3 is a bubble of level 3. 0 would be no level at all, so it is
    // refused below.
    if (!isWholeIn(value, -PieceLevel::WILDCARD, PieceLevel::WILDCARD)) return false;
    const int v = value.asInt();
    return v != 0 && v != -PieceLevel::TOP;
}

}  // namespace

ValueVector Board::getPieceLevels() const {
    ValueVector levels;
    levels.reserve(_grids.size());
    for (const Grid* grid : _grids) {
        const Piece* piece = grid->getPiece();
        if (!piece) {
            // The empty entry keeps later pieces in step with their cells, because
            // placeSavedPieces takes the position in the list as the cell's tag.
            levels.push_back(Value());
            continue;
        }
        // A piece in the state NEW counts as a bubble too, so it comes back buried.
        const bool bubble = piece->getState() == PieceState::NEW || piece->isBuried();
        levels.push_back(Value(bubble ? -piece->getLevel() : piece->getLevel()));
    }
    return levels;
}

int Board::getSelectedIndex() const {
    return _selected && _selected->getGrid() ? _selected->getGrid()->getTag() : -1;
}

ValueVector Board::getGeneratedIndexes() const {
    ValueVector indexes;
    auto add = [&indexes](const Piece* piece) {
        if (piece->getGrid()) indexes.push_back(Value(piece->getGrid()->getTag()));
    };
    // resumeSavedState reads the list from the back. With revealed pieces in cells 4 and 9 and
    // upgrading ones in 12 and 15, the list is 4, 9, 15, 12 and is examined as 12, 15, 9, 4.
    std::for_each(_revealed.begin(), _revealed.end(), add);
    // Taken from the back, they are checked again in the order they merged.
    if (_state == BoardState::CHECKING_REVEALED) std::for_each(_upgrading.rbegin(), _upgrading.rend(), add);
    return indexes;
}

// Checks the whole map before anything is placed, so a refused save leaves no pieces behind.
// Absent members pass; a wrong type or a number outside its range fails the lot.
bool Board::isRestorable(const ValueMap& map) const {
    const int cells = _rows * _cols;
    for (const char* key : {"state", "total_score", "best_fruit"}) {
        const Value& value = member(map, key);
        if (!isNone(value) && !isNumber(value)) return false;
    }
    const Value& removed = member(map, "removed_this_turn");
    if (!isNone(removed) && !isWholeIn(removed, 0, cells)) return false;
    const Value& levels = member(map, "piece_levels");
    if (!isNone(levels)) {
        if (levels.getType() != Value::Type::VECTOR || levels.asValueVector().size() > static_cast<size_t>(cells)) {
            return false;
        }
        const ValueVector& entries = levels.asValueVector();
        if (!std::all_of(entries.begin(), entries.end(), isSavedLevel)) return false;
    }
    const Value& selected = member(map, "selected_index");
    if (!isNone(selected) && !isWholeIn(selected, -1, cells - 1)) return false;
    const Value& generated = member(map, "generated_indexes");
    if (!isNone(generated)) {
        if (generated.getType() != Value::Type::VECTOR) return false;
        for (const Value& index : generated.asValueVector()) {
            if (!isWholeIn(index, 0, cells - 1)) return false;
        }
    }
    return true;
}

void Board::loadGame(const ValueMap& map) {
    if (map.empty()) {
        newGame();
        return;
    }
    if (!isRestorable(map)) {
        if (GameSave* store = _services ? _services->getGameSave() : nullptr) {
            store->setAsideDamaged();
        } else {
            ge::log("Board: the saved game cannot be restored; a new game starts");
        }
        newGame();
        return;
    }
    const Value& levels = member(map, "piece_levels");
    // A board saved empty (the end of a game) starts a new game from nothing.
    if (isNone(levels) || !placeSavedPieces(levels.asValueVector())) {
        newGame();
        return;
    }
    // These come before resumeSavedState, which may already add to the total, replace the best
    // fruit or use up the removed count through clearLevel and generatePieces.
    _totalScore = member(map, "total_score").asInt();
    _bestFruit = member(map, "best_fruit").asInt();
    _removedThisTurn = member(map, "removed_this_turn").asInt();
    resumeSavedState(static_cast<BoardState>(member(map, "state").asInt()), map);
    updateEdges();

    // A full board waits for the touch that starts the final clearing; its
    // last bubbles break first.
    if (_state != BoardState::PLAYER_TURN || getEmptyGridCount() > 0) return;
    const bool bubbles = std::any_of(_grids.begin(), _grids.end(), [](const Grid* grid) {
        return grid->getPiece() && grid->getPiece()->isBuried();
    });
    if (bubbles) {
        breakBubbles();
        return;
    }
    if (_scene) _scene->showScoreNotice();
    saveScreenshot();
}

bool Board::placeSavedPieces(const ValueVector& levels) {
    bool placed = false;
    for (size_t tag = 0; tag < levels.size() && tag < _grids.size(); ++tag) {
        if (isNone(levels[tag])) continue;
        const int v = levels[tag].asInt();
        Piece* piece = Piece::create(std::abs(v), v < 0 ? PieceState::BURIED : PieceState::IDLE);
        // A piece that cannot be made leaves its cell empty; if none can be made, the result is
        // false and loadGame starts a new game.
        if (!piece) continue;
        _pieceLayer->addChild(piece);
        piece->setBoard(this);
        piece->setGrid(_grids[tag], true);
        if (v < 1) {
            piece->setState(PieceState::BURIED);
            // The piece is set straight into its bubble: without bury() and _appearing, restoring
            // does not wait for onPieceBuried.
            piece->startBubbleLoop();
        } else {
            piece->setState(PieceState::IDLE);
            piece->startIdle();
        }
        placed = true;
    }
    return placed;
}

void Board::resumeSavedState(BoardState saved, const ValueMap& map) {
    switch (saved) {
        case BoardState::MOVING:
        case BoardState::MOVED: {
            // The move was paid: its piece is examined as if its walk had
            // just ended.
            Grid* grid = getGrid(member(map, "selected_index").asInt());
            Piece* piece = grid ? grid->getPiece() : nullptr;
            // With an empty cell or a bubble at the saved index there is nothing to examine, and
            // the player gets the turn back.
            if (!piece || piece->isBuried()) {
                _state = BoardState::PLAYER_TURN;
                return;
            }
            // The state must be set before checkPiece, so that onPieceSatDown goes on to break the
            // bubbles.
            _state = BoardState::MOVED;
            checkPiece(piece);
            return;
        }
        case BoardState::BUBBLES_BREAKING:
        case BoardState::CHECKING_REVEALED: {
            // Examined from the back of the list, as the pieces would have been.
            _state = BoardState::CHECKING_REVEALED;
            bool examined = false;
            const Value& generated = member(map, "generated_indexes");
            if (generated.getType() == Value::Type::VECTOR) {
                const ValueVector& indexes = generated.asValueVector();
                for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
                    Grid* grid = getGrid(index->asInt());
                    // Looked up afresh for each index, since a merge started by an earlier one may
                    // have taken the piece away.
                    Piece* piece = grid ? grid->getPiece() : nullptr;
                    if (!piece || piece->isBuried()) continue;
                    checkPiece(piece);
                    examined = true;
                }
            }
            // With nothing examined, no piece will sit down to move the turn on, so generation
            // starts here.
            if (!examined) generatePieces();
            return;
        }
        case BoardState::FINAL_CLEARING: {
            // The levels already cleared stay in the total; the best fruit
            // may have left the board with them.
            const int bestFruit = _bestFruit;
            // Starting over from level 1 is harmless: levels already cleared have no pieces and
            // are passed by. clearLevel sets _bestFruit from what is left, hence the comparison
            // after it: 9 saved and 7 found keeps 9.
            clearLevel(1);
            _bestFruit = std::max(_bestFruit, bestFruit);
            return;
        }
        default:
            // A save made while generating lands here too: its bubbles were placed complete, so
            // there is nothing to wait for.
            _state = BoardState::PLAYER_TURN;
            return;
    }
}
