#pragma once
// One picture of every piece frame: a block per level, a row per action.
#include <vector>

#include "Sheet.h"

namespace art {

// `sheets` are the piece sheets in level order.
Picture pieceContactSheet(const std::vector<Sheet>& sheets);

}  // namespace art
