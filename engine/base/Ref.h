#pragma once
// Base of every engine and game object: an intrusive reference count, a
// process-wide ID and the (inert) script-binding fields.
#include <cstdint>

namespace ge {

class Ref {
public:
    // Adds one reference.
    void retain();
    // Gives up one reference; the object is deleted when none is left.
    void release();
    // Hands the caller's reference to the current autorelease pool, which gives
    // it up when it is next cleared. The count is unchanged.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }

    // 1 for the first object made in the process, then one more per object.
    unsigned int getID() const { return _ID; }

    int getScriptID() const { return _scriptID; }
    void setScriptID(int id) { _scriptID = id; }
    void* getScriptObject() const { return _scriptObject; }
    void setScriptObject(void* object) { _scriptObject = object; }

    virtual ~Ref();

protected:
    Ref();
    // A copy is a new object: its own count of 1 and its own ID. Assignment
    // never touches the count or the ID of the target.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    std::uint32_t _referenceCount;
    std::uint32_t _ID;
    std::int32_t _scriptID;
    void* _scriptObject;
};

}  // namespace ge
