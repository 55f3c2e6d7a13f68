#pragma once
// A player's data folder of its own for one measurement, as a first run
// has it: the moves a scripted run spends are not missing from the next run
// (moves come back only over real minutes). With `seenIntro`, as the first
// run leaves it once the intro video has played: the loading screen leads
// to the menu at once, as in every later run.
#include <string>

#include "engine/platform/TempFolder.h"
#include "support/ScopedEnvironment.h"

namespace ge::bench {

class FreshPlayer {
public:
    explicit FreshPlayer(bool seenIntro = false);

private:
    test::TempFolder _folder;
    test::ScopedEnvironment _dataHome;
};

}  // namespace ge::bench
