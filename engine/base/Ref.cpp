/*
 * Implements the reference count that decides when an object is deleted, and the numbering of
 * objects. Only the ID counter is atomic; _referenceCount is a plain integer, so two threads must
 * not retain or release one object at once.
 */
#include "base/Ref.h"

#include <atomic>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ScriptEngineManager.h"

namespace ge {

namespace {
// Objects are also made on the HTTP worker thread.
std::atomic<std::uint32_t> s_lastID{0};
}  // namespace

Ref::Ref() : _referenceCount(1), _ID(++s_lastID), _scriptID(0), _scriptObject(nullptr) {}

Ref::Ref(const Ref&) : Ref() {}

Ref::~Ref() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) {
        return;
    }
    if (_scriptID != 0 || engine->getScriptType() == kScriptTypeJavascript) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    // The count is unsigned, so decrementing 0 would wrap to a huge value.
    if (_referenceCount == 0) {
        ge::log("Ref::release: object %u has no reference left to release", _ID);
        return;
    }
    if (--_referenceCount == 0) {
        // Nothing may touch a member after this.
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    if (!pool) {
        ge::log("Ref::autorelease: no autorelease pool; object %u keeps its reference", _ID);
        return this;
    }
    pool->addObject(this);
    return this;
}

}  // namespace ge
