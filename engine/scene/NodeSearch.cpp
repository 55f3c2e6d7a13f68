// Node: the search of children by a path of name patterns.
// GCC 12 reports uninitialised members inside its own <regex> automaton at
// optimisation levels above zero; a known false alarm in the library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "base/Log.h"
#include "scene/Node.h"

namespace ge {

namespace {

// Checks every "/"-separated segment; an invalid one makes the whole search
// match nothing.
bool validPattern(const std::string& pattern) {
    size_t start = 0;
    while (true) {
        const size_t slash = pattern.find('/', start);
        const std::string segment = pattern.substr(start, slash - start);
        try {
            std::regex check(segment);
        } catch (const std::regex_error& e) {
            ge::log("Node::enumerateChildren: invalid pattern \"%s\": %s", segment.c_str(),
                    e.what());
            return false;
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
    if (!callback) return;

    std::string pattern = name;
    bool recursive = false;
    const size_t length = name.length();
    if (length >= 3 && name.compare(0, 2, "//") == 0) {
        recursive = true;
        pattern = pattern.substr(2);
    }
    if (length >= 4 && name.compare(length - 3, 3, "/..") == 0) {
        pattern = "[[:alnum:]]+/" + pattern.substr(0, pattern.length() - 3);
    }
    if (!validPattern(pattern)) return;

    if (recursive)
        doEnumerateRecursive(this, pattern, callback);
    else
        doEnumerate(pattern, callback);
}

bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const {
    std::string rest;
    const size_t slash = name.find('/');
    const bool hasRest = slash != std::string::npos;
    if (hasRest) {
        rest = name.substr(slash + 1);
        name = name.substr(0, slash);
    }

    if (_children.empty()) return false;
    // One expression serves every child; the patterns were checked up front.
    const std::regex segment(name);
    // A retained copy: the callback may remove nodes; one removed before its
    // turn is skipped.
    const Vector<Node*> children(_children);
    for (Node* child : children) {
        if (child->_parent != this || !std::regex_match(child->_name, segment)) continue;
        if (hasRest ? child->doEnumerate(rest, callback) : callback(child)) return true;
    }
    return false;
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
    if (node->doEnumerate(name, callback)) return true;
    const Vector<Node*> children(node->_children);
    for (Node* child : children)
        if (child->_parent == node && doEnumerateRecursive(child, name, callback)) return true;
    return false;
}

}  // namespace ge
