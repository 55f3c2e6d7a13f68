#pragma once
// A creature standing on a board cell. It knows its level and its state, plays
// its own frame animations (see PieceAnimations.h) and tells its board when
// one of them ends.
#include <string>
#include <vector>

#include "sprites/Sprite.h"

namespace ge {
class Animation;
class FiniteTimeAction;
}  // namespace ge
class Board;
class Grid;

namespace PieceLevel {
// Levels 1 to 9 are ordinary.
constexpr int FIRST = 1;
// The top piece: never moves, never merges.
constexpr int TOP = 10;
// Counts as any level in a line.
constexpr int WILDCARD = 11;
}  // namespace PieceLevel

enum class PieceState : int {
    NEW = 0,        // just generated, entering its cell
    SHOWN = 1,      // bubble broken, "show" running
    SITTING = 2,    // "sitdown" running
    UPGRADING = 3,  // "upgrade" running after a merge
    REMOVED = 4,    // merged away, "remove" running
    MOVING = 5,     // walking to another cell
    BURIED = 6,     // inside a bubble
    IDLE = 7,       // standing on the board, waiting
    STOOD_UP = 8,   // selected by the player
    CLEARED = 9,    // removed by the end-of-game clearing
};

// The tags of a piece's long-running actions.
enum PieceActionTag : int {
    PIECE_IDLE_LOOP = 100,
    PIECE_BUBBLE_LOOP = 101,
    PIECE_SIT_DOWN = 102,
    PIECE_STAND_UP = 103,
};

class Piece : public ge::Sprite {
public:
    // A piece of the level (1 to 11) with the look of a bubble (BURIED: the
    // first "show" frame) or of a standing piece (IDLE: the first "standup"
    // frame); state NEW. Null for another level or look, or a missing frame.
    static Piece* create(int level, PieceState look);
    // The sheets of the pieces' frames, one a level.
    static const std::vector<std::string>& sheets();

    // 4 to the power of the level.
    static int scoreOf(int level);

    int getLevel() const { return _level; }
    // Sets the level without any animation.
    void setLevel(int level) { _level = level; }
    PieceState getState() const { return _state; }
    void setState(PieceState state) { _state = state; }
    Board* getBoard() const { return _board; }
    void setBoard(Board* board) { _board = board; }
    Grid* getGrid() const { return _grid; }
    // With a cell: piece and cell name each other, and the piece stands on
    // the cell when `place` is set; pieces on higher rows are drawn behind.
    // With null: the old cell forgets the piece (the piece still names it).
    void setGrid(Grid* grid, bool place);

    int getScore() const { return scoreOf(_level); }
    // Only settled pieces (SHOWN, SITTING, IDLE) count in a line.
    bool isSettled() const;
    bool isBuried() const { return _state == PieceState::BURIED; }

    // The animations; each ends by calling back the board (see Board).
    void bury();
    void show();
    void sitDown();
    void standUp();
    // The top piece stands up and goes back to idling; nothing for others.
    void standUpTop();
    void moveTo(Grid* target);
    void upgrade();
    void remove();
    void clear();
    // Repeats forever: a wait of 4 to 64 s (one draw), then "sellcute".
    void startIdle();
    // Repeats the "bury" animation forever: the look of a bubble.
    void startBubbleLoop();

    // The action's frames for the current level, played once (a missing
    // frame is skipped; no frames at all end at once).
    ge::Animation* createAnimation(const std::string& action) const;

protected:
    Piece() = default;

private:
    bool initWithLevel(int level, PieceState look);
    ge::FiniteTimeAction* animate(const std::string& action) const;

    int _level = 1;
    PieceState _state = PieceState::NEW;
    Board* _board = nullptr;  // not owned
    Grid* _grid = nullptr;    // not owned
};
