#include "base/ObjectFactory.h"

namespace ge {

ObjectFactory::TypeInfo::TypeInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory* ObjectFactory::getInstance() {
    // Constructed on the first call, so it outlives every registration made
    // by static initialisers and is destroyed after them at exit.
    static ObjectFactory instance;
    return &instance;
}

ObjectFactory::ObjectFactory() { _typeMap.max_load_factor(1.0f); }

void ObjectFactory::registerType(const TypeInfo& t) { _typeMap.emplace(t._class, t); }

Ref* ObjectFactory::createObject(const std::string& name) const {
    auto it = _typeMap.find(name);
    if (it == _typeMap.end()) {
        return nullptr;
    }
    const TypeInfo& info = it->second;
    if (info._fun) {
        return info._fun();
    }
    return info._func ? info._func() : nullptr;
}

}  // namespace ge
