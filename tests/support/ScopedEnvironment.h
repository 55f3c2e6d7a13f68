#pragma once
// One environment variable set for a while: restore (or the destructor) puts
// back the value it had before the first set, or its absence.
#include <stdlib.h>

#include <string>

namespace ge::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { restore(); }

    void set(const char* name, const std::string& value) {
        if (_name.empty()) {
            _name = name;
            const char* previous = ::getenv(name);
            _hadValue = previous != nullptr;
            _previous = previous ? previous : "";
        }
        ::setenv(name, value.c_str(), 1);
    }

    void restore() {
        if (_name.empty()) return;
        if (_hadValue) {
            ::setenv(_name.c_str(), _previous.c_str(), 1);
        } else {
            ::unsetenv(_name.c_str());
        }
        _name.clear();
    }

private:
    std::string _name;
    std::string _previous;
    bool _hadValue = false;
};

}  // namespace ge::test
