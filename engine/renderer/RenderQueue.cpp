/*
 * Sorts commands into three lists by the sign of their global order and reads them back as one
 * sequence. Commands are pushed first, then sorted, then walked by index or list by list.
 */
#include "renderer/RenderQueue.h"

#include <algorithm>

#include "renderer/RenderCommand.h"

namespace ge {

namespace {
bool lessGlobalOrder(const RenderCommand* a, const RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
}
}  // namespace

void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0) {
        _commandsNegative.push_back(command);
    } else if (z > 0) {
        _commandsPositive.push_back(command);
    } else {
        // Zero of either sign comes here, and so does a NaN, which fails both tests and would
        // break the ordering that the sorted lists rely on.
        _commandsZero.push_back(command);
    }
}

std::ptrdiff_t RenderQueue::size() const {
    return static_cast<std::ptrdiff_t>(_commandsNegative.size() + _commandsZero.size() +
                                       _commandsPositive.size());
}

RenderCommand* RenderQueue::at(std::ptrdiff_t index) const {
    if (index < 0) return nullptr;
    std::size_t i = static_cast<std::size_t>(index);
    for (const std::vector<RenderCommand*>* list :
         {&_commandsNegative, &_commandsZero, &_commandsPositive}) {
        // With 2 negative and 3 zero commands, index 4 misses the first list, becomes 2 and finds
        // the last zero command.
        if (i < list->size()) return (*list)[i];
        i -= list->size();
    }
    return nullptr;
}

const std::vector<RenderCommand*>& RenderQueue::getList(int list) const {
    if (list <= 0) return _commandsNegative;
    return list == 1 ? _commandsZero : _commandsPositive;
}

// Stable: a node that hands over several commands of one order (a label's
// shadow and letters, its pages) gets them drawn in its order.
void RenderQueue::sort() {
    std::stable_sort(_commandsNegative.begin(), _commandsNegative.end(), lessGlobalOrder);
    std::stable_sort(_commandsPositive.begin(), _commandsPositive.end(), lessGlobalOrder);
}

void RenderQueue::clear() {
    _commandsNegative.clear();
    _commandsZero.clear();
    _commandsPositive.clear();
}

}  // namespace ge
