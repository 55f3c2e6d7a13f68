/*
 * Lends render queue ids to group commands and takes them back when a command is destroyed or
 * initialised again. An id stays in the manager's map for good and only flips between free and in
 * use, so a queue once created can serve many commands in turn.
 */
#include "renderer/GroupCommand.h"

#include "base/Services.h"
#include "renderer/Renderer.h"

namespace ge {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {
    _groupMapping.max_load_factor(1.0f);
}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    for (auto& entry : _groupMapping) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    if (!_renderer) return 0;
    const int id = _renderer->createRenderQueue();
    _groupMapping[id] = true;
    return id;
}

// The default queue (0) is never a group's.
void GroupCommandManager::releaseGroupID(int groupID) {
    if (groupID > 0) _groupMapping[groupID] = false;
}

GroupCommand::GroupCommand() {
    _type = Type::GROUP;
    _manager = Services::getInstance()->getRenderer()->getGroupCommandManager();
    // Keeps the manager alive until the destructor has given the id back.
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() {
    _manager->releaseGroupID(_renderQueueID);
    _manager->release();
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    // Freed before the request, so a positive id leaves at least one free entry and no new queue
    // is created. The id taken may differ from the old one.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

}  // namespace ge
