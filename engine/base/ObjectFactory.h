#pragma once
// Registry of class names and their creation functions, filled by the UI
// widget sources at start-up.
#include <functional>
#include <string>
#include <unordered_map>

namespace ge {

class Ref;

class ObjectFactory {
public:
    // Makes a new autoreleased object.
    typedef Ref* (*Instance)();
    typedef std::function<Ref*()> InstanceFunc;

    struct TypeInfo {
        TypeInfo() = default;
        // Builds the record and registers it with the factory.
        TypeInfo(const std::string& type, Instance ins);

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // Made on first use (static initialisers register early) and destroyed at exit.
    static ObjectFactory* getInstance();

    // Inserts the record under its class name; an existing entry stays.
    void registerType(const TypeInfo& t);
    // A new autoreleased object of the named class, or null for an unknown name.
    Ref* createObject(const std::string& name) const;

    virtual ~ObjectFactory() = default;

private:
    ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    std::unordered_map<std::string, TypeInfo> _typeMap;
};

}  // namespace ge
