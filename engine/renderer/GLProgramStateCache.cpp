/*
 * Looks a program up in the map and builds a state only on a miss, so repeated requests for one
 * program share one state. The pointer handed back is borrowed: a caller that keeps it beyond the
 * cache's life must retain it.
 */
#include "renderer/GLProgramStateCache.h"

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace ge {

namespace {
GLProgramStateCache* s_sharedStateCache = nullptr;
}  // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_sharedStateCache) s_sharedStateCache = new GLProgramStateCache();
    return s_sharedStateCache;
}

void GLProgramStateCache::destroyInstance() {
    GLProgramStateCache* cache = s_sharedStateCache;
    // Cleared before the delete, so getInstance cannot return the cache while it is being
    // destroyed.
    s_sharedStateCache = nullptr;
    delete cache;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (!program) {
        log("GLProgramStateCache: no program state for a null program");
        return nullptr;
    }
    if (GLProgramState* held = _programStates.at(program)) return held;

    auto* state = new GLProgramState();
    // A state that fails is never entered, so the next request for the program tries again.
    if (!state->init(program)) {
        log("GLProgramStateCache: the program state does not initialise");
        state->release();
        return nullptr;
    }
    _programStates.insert(program, state);
    state->release();  // the map holds the only reference
    return state;
}

}  // namespace ge
