/*
 * Loads the GL entry points by name into one process-wide table, which callers reach through gl().
 * A load fills a local table and copies it over only when complete, so a failed reload leaves the
 * working table and the loaded flag as they were.
 */
#include "gl/GLFunctions.h"

#include <cstdio>

namespace ge {

namespace {
GLFunctions g_table;
bool g_loaded = false;
}  // namespace

GLFunctions& gl() { return g_table; }

bool glFunctionsLoaded() { return g_loaded; }

bool loadGLFunctions(GLProcLoader loader) {
    GLFunctions table;
    // Loading goes on after a missing core entry, so one run reports them all.
    bool ok = true;
#define GE_GL_CORE(ret, name, params, args)                                              \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(loader("gl" #name));          \
    if (!table.name) {                                                                     \
        std::fprintf(stderr, "GL: missing entry point gl%s\n", #name);                    \
        ok = false;                                                                        \
    }
#define GE_GL_EXT(ret, name, params, args) \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(loader("gl" #name));
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
    if (!ok) return false;
    g_table = table;
    g_loaded = true;
    return true;
}

}  // namespace ge
