#pragma once
// The arena mascots ("cuties"): one seal pup in five forms, one per rarity,
// with their click, idle and upgrade animations.
#include "Sheet.h"

namespace art {

// The sheet "c_<form>_ani" with the frames "c_<form>_<action>_<nnnn>.png".
Sheet mascotSheet(int form);
// The mascot of a form standing still, centred on a square picture.
Picture mascotPortrait(int form, int size);

}  // namespace art
