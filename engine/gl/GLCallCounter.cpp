// Counting trampolines over the GL table, for tests.
#include <map>
#include <type_traits>

#include "base/Log.h"
#include "gl/GLFunctions.h"

namespace ge {

namespace {

// COUNT comes after the last entry in the enum, so every real entry is a valid index below it.
constexpr int kEntryCount = static_cast<int>(GLEntry::COUNT);

// The calls of one entry. The map is filled only for entries whose first parameter is an integer
// or enum; `total` counts the calls of any entry.
struct Tally {
    int total = 0;
    std::map<long long, int> byFirstArgument;
};

// The driver's entries while a counter is active; the trampolines call them.
GLFunctions g_driver;
// Shared by the process and not held by the counter, because the trampolines are plain functions
// with no pointer to an object.
Tally g_tallies[kEntryCount];
bool g_counterActive = false;

template <GLEntry entry>
struct Note {
    // Chosen for GL functions without parameters, whose argument list is empty.
    static void call() { ++g_tallies[static_cast<int>(entry)].total; }

    template <class First, class... Rest>
    static void call(First first, Rest...) {
        Tally& tally = g_tallies[static_cast<int>(entry)];
        ++tally.total;
        // Decided at compile time: a pointer as first argument could not be cast to long long, so
        // that branch must not be compiled for it.
        if constexpr (std::is_integral<First>::value || std::is_enum<First>::value) {
            ++tally.byFirstArgument[static_cast<long long>(first)];
        }
    }
};

// Defines one trampoline per entry. `args` is the parenthesised argument list, used once for the
// tally and once for the real call. The call goes through g_driver, since the table's own entry
// now points back at the trampoline and would recurse without end.
#define GE_GL_CORE(ret, name, params, args)              \
    ret GL_APIENTRY count##name params {                 \
        Note<GLEntry::name>::call args;                  \
        return g_driver.name args;                       \
    }
#define GE_GL_EXT GE_GL_CORE
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT

// Points the table's entry at its trampoline; false when the driver lacks it.
bool wrapEntry(GLFunctions& table, GLEntry entry) {
    switch (entry) {
#define GE_GL_CORE(ret, name, params, args) \
    case GLEntry::name:                     \
        if (!table.name) return false;      \
        table.name = count##name;           \
        return true;
#define GE_GL_EXT GE_GL_CORE
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
        case GLEntry::COUNT:
            break;
    }
    return false;
}

// Gives the entry back to the driver, unless someone has replaced the
// trampoline meanwhile (a reload of the table).
void restoreEntry(GLFunctions& table, GLEntry entry) {
    switch (entry) {
#define GE_GL_CORE(ret, name, params, args)                 \
    case GLEntry::name:                                     \
        if (table.name == count##name) table.name = g_driver.name; \
        return;
#define GE_GL_EXT GE_GL_CORE
#include "gl/GLFunctionList.inc"
#undef GE_GL_CORE
#undef GE_GL_EXT
        case GLEntry::COUNT:
            break;
    }
}

// Guards the array indexing against COUNT itself and against integers cast to the enum.
bool validEntry(GLEntry entry) {
    return static_cast<int>(entry) >= 0 && static_cast<int>(entry) < kEntryCount;
}

}  // namespace

GLCallCounter::GLCallCounter(std::initializer_list<GLEntry> entries) {
    if (g_counterActive) {
        log("GLCallCounter: another counter is active; this one counts nothing");
        return;
    }
    // _active must be set before reset, which does nothing for an inactive counter. The table is
    // copied before any entry is wrapped, so that g_driver holds the driver's pointers and not
    // trampolines.
    g_counterActive = _active = true;
    g_driver = gl();
    reset();
    for (GLEntry entry : entries) {
        // An entry listed twice is wrapped once.
        if (!validEntry(entry) || _wrapped[static_cast<int>(entry)]) continue;
        if (wrapEntry(gl(), entry)) {
            _wrapped[static_cast<int>(entry)] = true;
        } else {
            log("GLCallCounter: GL entry %d is not loaded; not counted", static_cast<int>(entry));
        }
    }
}

GLCallCounter::~GLCallCounter() {
    // A counter that was refused must neither unwrap the active one's entries nor clear its flag.
    if (!_active) return;
    for (int i = 0; i < kEntryCount; ++i) {
        if (_wrapped[i]) restoreEntry(gl(), static_cast<GLEntry>(i));
    }
    g_counterActive = false;
}

int GLCallCounter::count(GLEntry entry) const {
    if (!_active || !validEntry(entry)) return 0;
    return g_tallies[static_cast<int>(entry)].total;
}

// After two Enable calls with one capability and one with another, the total is 3 and the count
// for the first capability is 2. Entries whose first argument is not an integer or enum give 0
// here.
int GLCallCounter::count(GLEntry entry, long long firstArgument) const {
    if (!_active || !validEntry(entry)) return 0;
    const auto& byFirst = g_tallies[static_cast<int>(entry)].byFirstArgument;
    auto it = byFirst.find(firstArgument);
    return it == byFirst.end() ? 0 : it->second;
}

void GLCallCounter::reset() {
    if (!_active) return;
    for (Tally& tally : g_tallies) tally = Tally();
}

}  // namespace ge
