#pragma once
// A reference-counted object for tests: records its destruction and can run
// a hook from its destructor.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace ge {
namespace test {

class RefProbe : public Ref {
public:
    explicit RefProbe(std::string name = "", std::vector<std::string>* destroyed = nullptr)
        : _name(std::move(name)), _destroyed(destroyed) {}

    ~RefProbe() override {
        if (_destroyed) _destroyed->push_back(_name);
        if (onDestroy) onDestroy();
    }

    const std::string& name() const { return _name; }

    std::function<void()> onDestroy;

private:
    std::string _name;
    std::vector<std::string>* _destroyed;
};

}  // namespace test
}  // namespace ge
