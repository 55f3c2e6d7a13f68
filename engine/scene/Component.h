#pragma once
// A named object that a node carries: it shares the node's life and receives
// its per-frame update. Subclasses override the three hooks.
#include <string>

#include "base/Ref.h"

namespace ge {

class Node;

class Component : public Ref {
public:
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // The node that carries the component; not retained.
    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

    // Called when the component is added to a node, and when it is removed.
    virtual void onEnter() {}
    virtual void onExit() {}
    // Called by the owner's per-frame update.
    virtual void update(float /*delta*/) {}

protected:
    Component() = default;

private:
    std::string _name;
    Node* _owner = nullptr;
};

}  // namespace ge
