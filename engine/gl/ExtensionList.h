#pragma once
// Extension lists as GL and EGL report them: names separated by spaces.
#include <cstring>

namespace ge {

// Whether `name` is one whole word of the space-separated `list` (a null list
// has none).
inline bool extensionListHas(const char* list, const char* name) {
    if (!list || !name || !*name) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace ge
