/*
 * Works through its own copy of the requests on the calling thread, loading them one after another
 * and raising the engine's progress after each. The notification goes out last, once progress has
 * been set to 1.
 */
#include "audio/GSAsynchBufferLoader.h"

#include "audio/GSSoundEngine.h"
#include "platform/linux/app/NotificationCenter.h"

namespace ge {

GSAsynchBufferLoader::GSAsynchBufferLoader(const std::vector<GSBufferLoadRequest>& loadRequests,
                                           GSSoundEngine* soundEngine)
    : _loadRequests(loadRequests), _soundEngine(soundEngine) {}

void GSAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        float increment = 1.0f / static_cast<float>(_loadRequests.size());
        for (const GSBufferLoadRequest& request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId(), request.filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    // Set outright, because an empty list adds nothing and float steps of 1/n may not sum to
    // exactly 1.
    _soundEngine->setAsynchLoadProgress(1.0f);
    NotificationCenter::getInstance()->postNotification(kCDN_AsynchLoadComplete);
}

}  // namespace ge
