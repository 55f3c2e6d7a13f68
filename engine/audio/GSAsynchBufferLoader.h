#pragma once
// Loading several sound files into the engine's buffers on a thread of its
// own: progress rises by 1/n per file, then "kCDN_AsynchLoadComplete" is
// posted on that thread.
#include <string>
#include <vector>

namespace ge {

class GSSoundEngine;

class GSBufferLoadRequest {
public:
    GSBufferLoadRequest(int soundId, const std::string& filePath) : _filePath(filePath), _soundId(soundId) {}
    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    std::string _filePath;
    int _soundId;
};

class GSAsynchBufferLoader {
public:
    // The engine outlives the loader: it joins its loader threads before it goes.
    GSAsynchBufferLoader(const std::vector<GSBufferLoadRequest>& loadRequests, GSSoundEngine* soundEngine);
    void main();

private:
    std::vector<GSBufferLoadRequest> _loadRequests;
    GSSoundEngine* _soundEngine;
};

}  // namespace ge
