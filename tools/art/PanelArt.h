#pragma once
// Sheets of the panels and the credits: panel bases, settings, collection,
// star notice, tutorial panel, score sharing and the shared buttons.
#include "Sheet.h"

namespace art {

Sheet creditSceneSheet();
Sheet settingBannerSheet();
Sheet cutiesBannerSheet();
Sheet noticeWinBannerSheet();
Sheet guideGameSceneSheet();
Sheet scoreSceneSheet();
Sheet buttonsSheet(int n);
Sheet pSelectSheet();
Sheet rewardListBannerSheet();

// A group of piece characters standing side by side.
Picture characterGroup(int width, int height);

// The game's own icon (two pieces on a rounded sky-to-sand square), drawn
// at `size` x `size` pixels: the credits' picture at 200, the window's and
// the desktop's icons at theirs.
Picture appIcon(int size);

}  // namespace art
