/*
 * Points XDG_DATA_HOME into the temporary folder first, so that the intro mark is recorded after
 * the switch.
 */
#include "support/FreshPlayer.h"

#include "ScriptedRun.h"

namespace ge::bench {

FreshPlayer::FreshPlayer(bool seenIntro) {
    _dataHome.set("XDG_DATA_HOME", _folder / "data");
    if (seenIntro) game_test::recordIntroSeen();
}

}  // namespace ge::bench
