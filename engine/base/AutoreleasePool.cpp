#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"

namespace ge {

namespace {
constexpr size_t kPoolReserve = 150;
constexpr size_t kStackReserve = 10;
PoolManager* s_singleInstance = nullptr;
}  // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjectArray.reserve(kPoolReserve);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object) { _managedObjectArray.push_back(object); }

void AutoreleasePool::clear() {
    if (_isClearing) {
        return;
    }
    _isClearing = true;
    // By index: a destructor may append to the list (and reallocate it) while
    // the pass runs; such entries are released before the pass ends.
    for (size_t i = 0; i < _managedObjectArray.size(); ++i) {
        _managedObjectArray[i]->release();
    }
    _managedObjectArray.clear();
    _isClearing = false;
}

PoolManager* PoolManager::getInstance() {
    if (!s_singleInstance) {
        s_singleInstance = new PoolManager();
        // Registers itself as the current pool; owned by the manager.
        new AutoreleasePool("ge autorelease pool");
    }
    return s_singleInstance;
}

void PoolManager::destroyInstance() {
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(kStackReserve); }

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) {
        delete _releasePoolStack.back();  // pops itself
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    return _releasePoolStack.empty() ? nullptr : _releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }

void PoolManager::pop(AutoreleasePool* pool) {
    // Pools are destroyed in stack order, so this is normally the top entry.
    auto it = std::find(_releasePoolStack.rbegin(), _releasePoolStack.rend(), pool);
    if (it != _releasePoolStack.rend()) {
        _releasePoolStack.erase(std::next(it).base());
    }
}

}  // namespace ge
