/*
 * Registers listeners with the director's dispatcher and records their pointers, so that one call
 * can take them off again in the order they were added.
 */
#include "common/ListenerList.h"

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"

void ListenerList::addWithFixedPriority(ge::EventListener* listener, int fixedPriority) {
    if (!listener) return;
    ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, fixedPriority);
    _listeners.push_back(listener);
}

void ListenerList::addWithSceneGraphPriority(ge::EventListener* listener, ge::Node* node) {
    if (!listener || !node) return;
    ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    _listeners.push_back(listener);
}

void ListenerList::addCustom(const std::string& eventName, const std::function<void()>& callback) {
    // The lambda holds its own copy of the callback, but whatever that captures by pointer or
    // reference must live until the listener is removed.
    ge::EventListener* listener = ge::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        eventName, [callback](ge::EventCustom*) { callback(); });
    if (listener) _listeners.push_back(listener);
}

void ListenerList::removeAll() {
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    for (ge::EventListener* listener : _listeners) dispatcher->removeEventListener(listener);
    // The list owns nothing, so the pointers must not outlive their removal; a second removeAll
    // then finds nothing to do.
    _listeners.clear();
}
