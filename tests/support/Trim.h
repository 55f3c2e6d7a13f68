#pragma once
// A line of text without the spaces and tabs around it (nor a carriage
// return at its end): a header's value, an entry of a server's list.
#include <string>

namespace ge::test {

inline std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace ge::test
