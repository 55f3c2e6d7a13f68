/*
 * Fills whole numbers into a text, handing snprintf a specification only after conversionLength
 * has accepted it. Values are taken in order, and the count of used ones doubles as the verdict:
 * unless it ends equal to their number, the caller gets the text back untouched.
 */
#include "common/LocalizedFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/Log.h"

namespace {

// One "%d" conversion at text[i] (just after the '%'): its length up to and
// including the 'd'; 0 when it is anything else.
size_t conversionLength(const std::string& text, size_t i) {
    size_t n = i;
    while (n < text.size() && std::strchr("-+ 0", text[n])) ++n;
    size_t digits = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) {
        ++n;
        ++digits;
    }
    if (digits > 2 || n >= text.size() || text[n] != 'd') return 0;
    return n - i + 1;
}

}  // namespace

std::string formatLocalized(const std::string& text, const std::vector<int>& values) {
    std::string result;
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        const size_t length = conversionLength(text, i + 1);
        if (length == 0 || used == values.size()) {
            // One past the count can't come from normal use, so it marks failure even when every
            // value was already taken.
            used = values.size() + 1;
            break;
        }
        const std::string spec = "%" + text.substr(i + 1, length);
        // The width is at most 99, so the number and its terminator fit.
        char number[128];
        std::snprintf(number, sizeof(number), spec.c_str(), values[used++]);
        result += number;
        // For "%02d" the length is 3, which moves i to the 'd'; the loop's own step then passes
        // it.
        i += length;
    }
    if (used != values.size()) {
        ge::log("Localization: the text \"%s\" does not take %zu whole numbers; shown unformatted", text.c_str(),
                values.size());
        return text;
    }
    return result;
}
