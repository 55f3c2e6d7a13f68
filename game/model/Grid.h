#pragma once
// One cell of the board: the piece on it, its mark while the player chooses
// where the selected piece goes, and the neighbour it was reached from.
#include <string>

#include "sprites/Sprite.h"

class Board;
class Piece;

enum class GridState : int {
    NONE = 0,         // no mark
    UNREACHABLE = 1,  // the selected piece cannot walk here
    REACHABLE = 2,    // it can
};

class Grid : public ge::Sprite {
public:
    // The tag of the forbid overlay ("grid_forbid.png"), the cell's only child.
    static constexpr int FORBID_TAG = 100;
    static constexpr const char* FORBID_FRAME = "grid_forbid.png";

    // A cell showing the sprite frame; null when there is no such frame.
    static Grid* create(const std::string& frameName);

    Piece* getPiece() const { return _piece; }
    // Does not touch the piece.
    void setPiece(Piece* piece) { _piece = piece; }
    bool isEmpty() const { return _piece == nullptr; }
    // Empty, or holding a piece still in its bubble (NEW or BURIED): a walking
    // piece may pass.
    bool isPassable() const;
    // Passable, or holding the selected (STOOD_UP) piece: the board draws its
    // edges around the other cells.
    bool isOpen() const;

    GridState getState() const { return _state; }
    // Stores the mark and drops the children; an empty UNREACHABLE cell gets
    // the forbid overlay. NONE and UNREACHABLE forget the link.
    void setState(GridState state);
    Grid* getLink() const { return _link; }
    void setLink(Grid* link) { _link = link; }

    // Where a piece on this cell stands: 20 points above its centre.
    ge::Vec2 getPiecePosition() const;
    // The board three levels up (cell layer, board root, board), or null.
    Board* getBoard() const;

    // Shakes the forbid overlay (made when missing). It then fades and goes,
    // unless the cell is UNREACHABLE and the shake is not forced. The board
    // hears onPlayerAction at once and onWaitingForPlayer when the shake is
    // over, also when the overlay's frame is missing (logged; nothing shows).
    void shake(bool forced);

protected:
    Grid() = default;

private:
    ge::Sprite* addForbidOverlay();

    Piece* _piece = nullptr;  // not owned
    Grid* _link = nullptr;    // not owned
    GridState _state = GridState::NONE;
};
