#pragma once
// The one table through which the engine makes every GL call. The entry points
// are loaded at run time from the driver, extensions included, so that Mesa's
// core-only export list is no obstacle and tests can wrap any entry to count it.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <initializer_list>

namespace ge {

struct GLFunctions {
#define GE_GL_CORE(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
#define GE_GL_EXT(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
#include "gl/GLFunctionList.inc"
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

// The entries of the table by name, for GLCallCounter.
enum class GLEntry {
#define GE_GL_CORE(ret, name, params, args) name,
#define GE_GL_EXT(ret, name, params, args) name,
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
    COUNT
};

// For tests: while a counter lives, each chosen entry of the table goes
// through a trampoline that counts the call before handing it to the driver;
// the destructor puts the driver's entries back. Entries the driver lacks
// (null) are left alone. Only one counter may be active at a time; a second
// one logs and counts nothing. Create it after the table is loaded.
class GLCallCounter {
public:
    explicit GLCallCounter(std::initializer_list<GLEntry> entries);
    ~GLCallCounter();

    // Calls of the entry since construction or the last reset.
    int count(GLEntry entry) const;
    // Calls of the entry whose first argument (an integer or enum, such as
    // the capability of Enable or the target of BindTexture) was `firstArgument`.
    int count(GLEntry entry, long long firstArgument) const;
    void reset();

    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

private:
    bool _active = false;
    bool _wrapped[static_cast<int>(GLEntry::COUNT)] = {};
};

}  // namespace ge
