#pragma once
// Autorelease pools and the manager that keeps their stack. The current pool
// owns one reference per entry and gives each up when it is cleared (the
// director clears it at the end of every drawn main-loop pass).
#include <string>
#include <vector>

namespace ge {

class Ref;

class AutoreleasePool {
public:
    // Makes the pool and pushes it onto the manager's stack as the current pool.
    explicit AutoreleasePool(const std::string& name);
    // Clears the pool, then takes it off the manager's stack.
    ~AutoreleasePool();

    // Takes over one reference of the object: no retain, duplicates allowed.
    void addObject(Ref* object);

    // Releases every entry once, in the order of addition, then empties the list.
    // Objects autoreleased into this pool while it is being cleared (by a
    // destructor that runs during the pass) are appended to the list and
    // released in this same pass; a nested clear of the pool does nothing.
    void clear();

    const std::string& getName() const { return _name; }

private:
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    std::vector<Ref*> _managedObjectArray;
    std::string _name;
    bool _isClearing = false;
};

class PoolManager {
public:
    // The manager; the first call also makes its pool "ge autorelease pool".
    static PoolManager* getInstance();
    // Deletes the manager and its pools (releasing their entries); a later
    // getInstance starts afresh.
    static void destroyInstance();

    // The pool on top of the stack; null only while the manager is torn down.
    AutoreleasePool* getCurrentPool() const;

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace ge
