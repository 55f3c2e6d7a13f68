#pragma once
// Sheets of the arena: the name card, the leaderboard television with its
// pages and knob, the arena screen's buttons and the snoring sleeper.
#include "Sheet.h"

namespace art {

Sheet dataSceneSheet();
Sheet tvBannerSheet();
Sheet tvPagesSheet();
Sheet tvControlsSheet();
Sheet arenaSceneSheet();
Sheet snoringSheet();

}  // namespace art
