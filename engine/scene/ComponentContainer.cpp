/*
 * Stores a node's components by name and runs their enter, exit and update hooks. Hooks may change
 * the container while it is working, so the loops run over retained snapshots and removals hold
 * their own reference.
 */
#include "scene/ComponentContainer.h"

#include <vector>

#include "base/RefPtr.h"
#include "scene/Component.h"
#include "scene/Node.h"

namespace ge {

ComponentContainer::~ComponentContainer() { delete _components; }

Component* ComponentContainer::get(const std::string& name) const {
    return _components ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    if (!_components) _components = new Map<std::string, Component*>();
    if (_components->at(component->getName())) return false;
    // The owner is set and the component stored before onEnter runs, so the hook can already use
    // both.
    component->setOwner(_owner);
    _components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

void ComponentContainer::detach(Component* component) {
    component->onExit();
    component->setOwner(nullptr);
}

bool ComponentContainer::remove(const std::string& name) {
    if (!_components) return false;
    Component* component = _components->at(name);
    if (!component) return false;
    // Erasing drops the map's reference; this one keeps the component alive until the removal is
    // finished.
    RefPtr<Component> keep(component);
    detach(component);
    _components->erase(name);
    return true;
}

bool ComponentContainer::remove(Component* component) {
    if (!_components) return false;
    // Searches by pointer, so it works even if the component was renamed after it was added under
    // its old name.
    const std::vector<std::string> names = _components->keys(component);
    if (!names.empty()) {
        RefPtr<Component> keep(component);
        detach(component);
        _components->erase(names.front());
    }
    return true;
}

// A retained copy of the components: their hooks may add or remove others.
std::vector<RefPtr<Component>> ComponentContainer::snapshot() const {
    std::vector<RefPtr<Component>> components;
    components.reserve(static_cast<size_t>(_components->size()));
    for (auto& entry : *_components) components.emplace_back(entry.second);
    return components;
}

void ComponentContainer::removeAll() {
    if (!_components) return;
    for (auto& component : snapshot()) detach(component.get());
    Map<std::string, Component*>* components = _components;
    // The member is cleared before the map is deleted, so code run by a component's destruction
    // finds no half-destroyed map.
    _components = nullptr;
    delete components;
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (!_components) return;
    // An update may drop the last other reference to the owner, and this container with it. The
    // owner test below skips components that an earlier update in the same pass has removed.
    RefPtr<Node> keepOwner(_owner);
    for (auto& component : snapshot())
        if (component->getOwner() == _owner) component->update(delta);
}

bool ComponentContainer::isEmpty() const { return !_components || _components->empty(); }

}  // namespace ge
