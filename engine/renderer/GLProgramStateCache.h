#pragma once
// Exactly one shared GLProgramState per program. The cache holds the only
// reference of its own to each state; nodes that use a state take theirs.
// Main thread only.
#include "base/Map.h"

namespace ge {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    // The cache, created on first use.
    static GLProgramStateCache* getInstance();
    // Deletes the cache, releasing every state it holds.
    static void destroyInstance();

    // The state held for the program, or a new one made, entered and held.
    // Null (with a log line) for a null program or a state that fails to init.
    GLProgramState* getGLProgramState(GLProgram* program);

    std::ptrdiff_t size() const { return _programStates.size(); }

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _programStates;
};

}  // namespace ge
