#pragma once
// Effect file names to the sound engine's buffer ids. Ids start at 0 and grow
// one by one; ids given back are reused, the last one freed first.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace ge {

class GSSoundEngine;

class GSBufferManager : public Ref {
public:
    // The engine is not retained and must outlive the manager.
    explicit GSBufferManager(GSSoundEngine* soundEngine);

    // The file's buffer id; with `create`, a file not yet loaded is loaded
    // into a new id. -1 when the file has no id, or its load failed (the id
    // is then given back).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and gives its id back.
    void releaseBufferForFile(const std::string& filePath);

    int nextBufferId() const { return _nextBufferId; }

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    GSSoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

}  // namespace ge
