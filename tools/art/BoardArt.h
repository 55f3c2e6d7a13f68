#pragma once
// Sheets of the game screen: board cells and edges, score board, tap
// effect, light beams, the television snow and the screen's buttons.
#include "Sheet.h"

namespace art {

Sheet gridsSheet();
Sheet scoreBoardSheet();
Sheet gameEffectSheet();
Sheet lightsSheet();
Sheet tvSheet();
Sheet gameSceneSheet();

// The colours of the board's sand and grass, shared with the backgrounds.
Colour sandLight();
Colour sandDark();
Colour grass();

}  // namespace art
