#pragma once
// A player's data folder of its own for one measurement, as a first run
// has it: the moves a scripted run spends are not missing from the next run
// (moves come back only over real minutes).
#include <string>

#include "engine/platform/TempFolder.h"
#include "support/ScopedEnvironment.h"

namespace ge::bench {

class FreshPlayer {
public:
    FreshPlayer() { _dataHome.set("XDG_DATA_HOME", _folder / "data"); }

private:
    test::TempFolder _folder;
    test::ScopedEnvironment _dataHome;
};

}  // namespace ge::bench
