#pragma once
// A command that runs its owner's own GL code when the renderer reaches it,
// after the pending batches have been drawn.
#include <functional>

#include "renderer/RenderCommand.h"

namespace ge {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Sets the global order only; the owner assigns func itself.
    void init(float globalOrder);
    // Calls func when one is set.
    void execute();

    std::function<void()> func;
};

}  // namespace ge
