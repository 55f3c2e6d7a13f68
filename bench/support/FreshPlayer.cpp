#include "support/FreshPlayer.h"

#include "app/GameContext.h"
#include "model/User.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"

namespace ge::bench {

FreshPlayer::FreshPlayer(bool seenIntro) {
    _dataHome.set("XDG_DATA_HOME", _folder / "data");
    if (!seenIntro) return;
    // The game's own record, written by the game's services on the bundle
    // the build made, as the intro's end writes it.
    FileUtils::destroyInstance();
    FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
    const app::GameContext context;
    if (User* user = context.getUser()) user->setFirstVideo(false);
}

}  // namespace ge::bench
