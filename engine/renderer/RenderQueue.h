#pragma once
// The commands of one render queue, kept in three lists by the sign of their
// global order. Index i runs over the negative list, then the zero list, then
// the positive list. The commands are not owned.
#include <cstddef>
#include <vector>

namespace ge {

class RenderCommand;

class RenderQueue {
public:
    // To the list of the command's sign.
    void push_back(RenderCommand* command);
    std::ptrdiff_t size() const;
    // Null beyond the end.
    RenderCommand* at(std::ptrdiff_t index) const;
    // The lists in the order of the index: 0 negative, 1 zero, 2 positive.
    static constexpr int LIST_COUNT = 3;
    const std::vector<RenderCommand*>& getList(int list) const;
    // Sorts the negative and positive lists by ascending global order,
    // keeping the order of arrival among equal orders; the zero list keeps
    // the order of arrival.
    void sort();
    void clear();

private:
    std::vector<RenderCommand*> _commandsNegative;
    std::vector<RenderCommand*> _commandsZero;
    std::vector<RenderCommand*> _commandsPositive;
};

}  // namespace ge
