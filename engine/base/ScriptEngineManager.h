#pragma once
// Holder of an optional script engine. Nothing installs one in this system,
// so the node notifications are no-ops unless an engine is set.

namespace ge {

class Ref;
class Node;

enum ScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

// Node life-cycle notifications forwarded to a script engine.
enum ScriptNodeEvent {
    kNodeOnEnter,
    kNodeOnExit,
    kNodeOnEnterTransitionDidFinish,
    kNodeOnExitTransitionDidStart,
    kNodeOnCleanup,
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ScriptType getScriptType() { return kScriptTypeNone; }
    // Drops the engine's record of an object that is being destroyed.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    // Answers whether the engine handled the event.
    virtual bool handleNodeEvent(Node* node, ScriptNodeEvent event) = 0;
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // Deletes the installed engine, if any, and the holder.
    static void destroyInstance();
    // The installed engine, or null; never creates the holder.
    static ScriptEngineProtocol* getInstalledEngine();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Takes ownership of the engine, deleting the one installed before.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine() { setScriptEngine(nullptr); }

    static void sendNodeEvent(Node* node, ScriptNodeEvent event);
    // True when the engine handled the event and the node should skip its own.
    static bool sendNodeEventChecked(Node* node, ScriptNodeEvent event);
    // For subclasses that override the life-cycle operations.
    static void sendNodeEventExtended(Node* node, ScriptNodeEvent event);

    ~ScriptEngineManager();

private:
    ScriptEngineManager() = default;
    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

}  // namespace ge
