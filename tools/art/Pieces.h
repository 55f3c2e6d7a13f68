#pragma once
// The piece sheets "p_<level>_ani": every frame of every action of a level,
// and single pictures of the pieces for other sheets.
#include <string>
#include <vector>

#include "Sheet.h"
#include "model/PieceAnimations.h"

namespace art {

// Frame size of a piece; the cell centre lies 20 pixels below the middle.
constexpr int kPieceWidth = 160;
constexpr int kPieceHeight = 180;

struct PieceAction {
    std::string name;
    PieceFrameCounts frames;  // by level - 1
};
// The actions in name order with their frame counts per level, as the game
// plays them.
const std::vector<PieceAction>& pieceActions();

// The sheet of one level, frames named "p_<level>_<action>_<nnnn>.png".
Sheet pieceSheet(int level);
// One frame of an action (i from 0), as the sheet holds it.
Picture pieceFrame(int level, const std::string& action, int i);
// A level standing idle, and its dark silhouette with a question mark.
Picture pieceIdle(int level);
Picture pieceSilhouette(int level);

}  // namespace art
