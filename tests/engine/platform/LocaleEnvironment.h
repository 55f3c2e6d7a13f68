/*
 * Unsets four locale variables on construction, so a test starts without the locale of its
 * surroundings, and on destruction writes each old value back or unsets the name again. _saved
 * pairs with kNames by index, and its flag tells an unset variable from an empty one.
 */
#pragma once
// Sets the locale variables for one test and puts them back afterwards.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ge::test {

class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.push_back(value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string()));
            unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < _saved.size(); ++i) {
            if (_saved[i].first) {
                setenv(kNames[i], _saved[i].second.c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<bool, std::string>> _saved;
};

}  // namespace ge::test
