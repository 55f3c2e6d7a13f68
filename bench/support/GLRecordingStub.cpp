/*
 * Swaps the engine's GL table for counting stubs generated from the same function list as the
 * table, and copies the saved table back on destruction. The saved table and the count are shared
 * by all instances, so two stubs must not overlap: the second would save the first one's entries
 * as the driver's.
 */
#include "support/GLRecordingStub.h"

#include <type_traits>

#include "gl/GLFunctions.h"
#include "renderer/GLStateCache.h"
#include "support/BenchSurface.h"

namespace ge::bench {

namespace {

GLFunctions g_driver;
int64_t g_calls = 0;

template <class... Arguments>
void record(Arguments&&...) {
    ++g_calls;
}

template <class T>
T nothing() {
    if constexpr (!std::is_void_v<T>) return T{};
}

#define GE_GL_CORE(ret, name, params, args) \
    ret GL_APIENTRY stub##name params {     \
        record args;                        \
        return nothing<ret>();              \
    }
#define GE_GL_EXT GE_GL_CORE
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT

}  // namespace

GLRecordingStub::GLRecordingStub() {
    g_driver = gl();
    g_calls = 0;
    GLFunctions& table = gl();
// Entries that are null stay null, so code that tests for a missing function takes the same path
// as with the driver.
#define GE_GL_CORE(ret, name, params, args) \
    if (table.name) table.name = stub##name;
#define GE_GL_EXT GE_GL_CORE
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
    forgetEngineGLState();
}

GLRecordingStub::~GLRecordingStub() {
    gl() = g_driver;
    forgetEngineGLState();
}

int64_t GLRecordingStub::calls() const { return g_calls; }

}  // namespace ge::bench
