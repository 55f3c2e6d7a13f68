#pragma once
// A command that stands for a whole render queue: the renderer draws that
// queue in the group command's place. Nodes that change GL state around their
// children push the group's queue id on the renderer while the children add
// their commands.
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/RenderCommand.h"

namespace ge {

class Renderer;

// Hands out render-queue ids to group commands: a freed id is reused before
// the renderer is asked for a new queue, so the number of queues is the
// largest number of group commands alive at once, plus the default queue.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    // The first free id (in the map's order), marked in use; without one, a
    // new queue of the renderer. 0 (the default queue) once the renderer is
    // gone.
    int getGroupID();
    // Marks the id free (entering it if absent).
    void releaseGroupID(int groupID);

    // The renderer is going: later requests get the default queue.
    void forgetRenderer() { _renderer = nullptr; }

private:
    std::unordered_map<int, bool> _groupMapping;  // id -> in use
    Renderer* _renderer;                          // not owned
};

class GroupCommand : public RenderCommand {
public:
    // Takes a queue id from the director's renderer.
    GroupCommand();
    ~GroupCommand() override;

    // Sets the global order, gives the queue id back and takes one again.
    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    GroupCommandManager* _manager;  // retained: the id belongs to it
    int _renderQueueID;
};

}  // namespace ge
