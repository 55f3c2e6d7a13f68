/*
 * Gives the virtual destructor of render commands its one definition.
 */
#include "renderer/RenderCommand.h"

namespace ge {

RenderCommand::~RenderCommand() = default;

}  // namespace ge
