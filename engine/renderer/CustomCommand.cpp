/*
 * Tags the command as CUSTOM and runs its callback, testing func first because calling an empty
 * std::function throws.
 */
#include "renderer/CustomCommand.h"

namespace ge {

CustomCommand::CustomCommand() { _type = Type::CUSTOM; }

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder) { _globalOrder = globalOrder; }

void CustomCommand::execute() {
    if (func) func();
}

}  // namespace ge
