#pragma once
// A scripted player for whole games (tests and benchmarks): each turn it
// either taps a bubble (one turn in eight, when there is one) or stands
// pieces up in its own random order until one can reach an empty cell, and
// walks that piece to one of those cells. Its choices come from a generator
// of its own, never from the game's draws.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/Board.h"
#include "model/Grid.h"
#include "model/Piece.h"

class BoardPlayer {
public:
    // A tap on the cell with the tag; `move` is set for the tap that moves
    // the selected piece (and spends a move).
    using Tap = std::function<void(int tag, bool move)>;

    explicit BoardPlayer(unsigned seed) : _rng(seed) {}

    // Plays one turn on a board that waits for the player and is not full;
    // the action as text ("move 3>9", "bubble 14"), empty when no piece can
    // move and no bubble is left.
    std::string playTurn(Board& board, const Tap& tap) {
        std::vector<Grid*> movable;
        std::vector<Grid*> bubbles;
        const int cells = board.getRows() * board.getCols();
        for (int tag = 0; tag < cells; ++tag) {
            Grid* grid = board.getGrid(tag);
            const Piece* piece = grid->getPiece();
            if (!piece) continue;
            if (piece->isBuried()) bubbles.push_back(grid);
            if (piece->getState() == PieceState::IDLE && piece->getLevel() != PieceLevel::TOP) movable.push_back(grid);
        }
        std::shuffle(movable.begin(), movable.end(), _rng);
        if (!bubbles.empty() && pick(8) == 0) return tapBubble(bubbles, tap);
        for (Grid* from : movable) {
            tap(from->getTag(), false);
            std::vector<Grid*> targets;
            for (int tag = 0; tag < cells; ++tag) {
                Grid* grid = board.getGrid(tag);
                if (grid->isEmpty() && grid->getState() == GridState::REACHABLE) targets.push_back(grid);
            }
            if (targets.empty()) {
                tap(from->getTag(), false);  // put it down again
                continue;
            }
            Grid* to = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
            tap(to->getTag(), true);
            return "move " + std::to_string(from->getTag()) + ">" + std::to_string(to->getTag());
        }
        return bubbles.empty() ? std::string() : tapBubble(bubbles, tap);
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(_rng); }

    std::string tapBubble(const std::vector<Grid*>& bubbles, const Tap& tap) {
        Grid* bubble = bubbles[static_cast<size_t>(pick(static_cast<int>(bubbles.size())))];
        tap(bubble->getTag(), false);
        return "bubble " + std::to_string(bubble->getTag());
    }

    std::mt19937 _rng;
};
