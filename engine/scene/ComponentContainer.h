#pragma once
// The components of one node by name. Owned by the node, created on its first
// component; each component is retained while it is in the container.
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/RefPtr.h"

namespace ge {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner) : _owner(owner) {}
    // Releases the components without calling their exit hooks.
    virtual ~ComponentContainer();

    // The component of that name, or null.
    virtual Component* get(const std::string& name) const;
    // False when a component of the same name is already there.
    virtual bool add(Component* component);
    // False when no component has that name.
    virtual bool remove(const std::string& name);
    // True whether or not the component was there; false only before the
    // first add.
    virtual bool remove(Component* component);
    // Removes every component and stops the owner's per-frame update.
    virtual void removeAll();
    // Updates every component.
    virtual void visit(float delta);

    bool isEmpty() const;

private:
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    void detach(Component* component);
    std::vector<RefPtr<Component>> snapshot() const;

    Map<std::string, Component*>* _components = nullptr;
    Node* _owner;
};

}  // namespace ge
