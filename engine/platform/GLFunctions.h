#pragma once
// The one table through which the engine makes every GL call. The entry points
// are loaded at run time from the driver, extensions included, so that Mesa's
// core-only export list is no obstacle and tests can wrap any entry to count it.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace ge {

struct GLFunctions {
#define GE_GL_CORE(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
#define GE_GL_EXT(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
#include "platform/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
};

// The process's table. Its entries are null until loadGLFunctions succeeds.
GLFunctions& gl();

using GLProcLoader = void* (*)(const char* name);

// Fills the table through the loader. Returns false (and logs the missing name)
// when a core entry point is absent; missing extension entries stay null.
bool loadGLFunctions(GLProcLoader loader);

// True once a loadGLFunctions call has succeeded.
bool glFunctionsLoaded();

}  // namespace ge
