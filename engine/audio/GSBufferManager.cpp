/*
 * Looks a path up in the map first and asks the engine to load only on a miss, so requests for one
 * path share a buffer. No uses are counted: a single release unloads it for everyone.
 */
#include "audio/GSBufferManager.h"

#include "audio/GSSoundEngine.h"

namespace ge {

GSBufferManager::GSBufferManager(GSSoundEngine* soundEngine) : _soundEngine(soundEngine) {
    _loadedBuffers.reserve(64);
}

int GSBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int bufferId;
    if (!_freedBuffers.empty()) {
        bufferId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        bufferId = _nextBufferId++;
    }
    if (_soundEngine->loadBuffer(bufferId, filePath)) {
        _loadedBuffers[filePath] = bufferId;
        return bufferId;
    }
    // A fresh id goes back too: if the first load fails with id 0, the next new file gets 0.
    _freedBuffers.push_back(bufferId);
    return -1;
}

void GSBufferManager::releaseBufferForFile(const std::string& filePath) {
    auto found = _loadedBuffers.find(filePath);
    if (found == _loadedBuffers.end()) return;
    int bufferId = found->second;
    _soundEngine->unloadBuffer(bufferId);
    _loadedBuffers.erase(found);
    _freedBuffers.push_back(bufferId);
}

}  // namespace ge
