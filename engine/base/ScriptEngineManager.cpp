/*
 * Keeps one lazily created holder that owns at most one script engine and passes node events to
 * it. The senders look the engine up without creating the holder, so they do nothing when none is
 * set.
 */
#include "base/ScriptEngineManager.h"

namespace ge {

namespace {
ScriptEngineManager* s_instance = nullptr;
}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_instance) {
        s_instance = new ScriptEngineManager();
    }
    return s_instance;
}

void ScriptEngineManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

ScriptEngineProtocol* ScriptEngineManager::getInstalledEngine() {
    return s_instance ? s_instance->_scriptEngine : nullptr;
}

ScriptEngineManager::~ScriptEngineManager() { delete _scriptEngine; }

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Without this test, setting the installed engine again would delete it and then keep a
    // dangling pointer.
    if (engine == _scriptEngine) {
        return;
    }
    delete _scriptEngine;
    _scriptEngine = engine;
}

void ScriptEngineManager::sendNodeEvent(Node* node, ScriptNodeEvent event) {
    if (ScriptEngineProtocol* engine = getInstalledEngine()) {
        engine->handleNodeEvent(node, event);
    }
}

bool ScriptEngineManager::sendNodeEventChecked(Node* node, ScriptNodeEvent event) {
    ScriptEngineProtocol* engine = getInstalledEngine();
    // No engine counts as not handled, so the node carries on with its own handling.
    return engine && engine->handleNodeEvent(node, event);
}

void ScriptEngineManager::sendNodeEventExtended(Node* node, ScriptNodeEvent event) {
    sendNodeEvent(node, event);
}

}  // namespace ge
