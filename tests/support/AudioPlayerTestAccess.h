#pragma once
// What the tests see of a music player besides its interface: what it keeps
// queued, and its thread held off as a busy machine would hold it.
#include <mutex>

#include "platform/linux/sound/openal/AudioPlayer.h"

namespace ge {

struct AudioPlayerTestAccess {
    // Seconds decoded and queued that the source has not played yet.
    static double queuedSeconds(const AudioPlayer& player);
    // While the returned lock is held, the player's thread refills nothing
    // (it waits for the player's lock). Nothing else of the player may be
    // called meanwhile.
    static std::unique_lock<std::mutex> holdRefills(AudioPlayer& player) {
        return std::unique_lock<std::mutex>(player._mutex);
    }
};

}  // namespace ge
