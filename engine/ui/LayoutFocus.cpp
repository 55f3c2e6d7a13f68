// Layout: the search for the widget that receives focus when the user
// presses left, right, up or down. Focus steps through the children of a
// horizontal layout on left and right and of a vertical one on up and down;
// other directions, and the ends of the children, hand the search to the
// layout above. Focus entering a layout goes to its child nearest to the
// widget that had focus when moving towards it, else to the farthest one.
//
// A search ends on a widget that is not a layout. One that finds none (a
// layout without focusable children, or a loop between layouts handing the
// search back and forth) answers with a layout, and focus stays where it was.
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/Layout.h"

namespace ge::ui {

namespace {

// The layouts that focus entered during the search in progress; a layout
// entered a second time ends the search there.
std::vector<const Layout*> s_entered;
int s_searchDepth = 0;

class SearchScope {
public:
    SearchScope() { ++s_searchDepth; }
    ~SearchScope() {
        if (--s_searchDepth == 0) s_entered.clear();
    }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;
};

// True the first time the layout is entered in this search.
bool enterOnce(const Layout* layout) {
    for (const Layout* entered : s_entered) {
        if (entered == layout) return false;
    }
    s_entered.push_back(layout);
    return true;
}

Layout* asLayout(Node* node) { return dynamic_cast<Layout*>(node); }

bool focusable(Node* node) {
    auto* widget = dynamic_cast<Widget*>(node);
    return widget && widget->isFocusEnabled();
}

}  // namespace

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const SearchScope scope;
    if (_isFocusPassing || isFocused()) {
        Layout* parent = asLayout(_parent);
        _isFocusPassing = false;
        if (!enterOnce(this)) return this;
        if (_passFocusToChild) {
            Widget* next = passFocusToChild(direction, current);
            if (next && next->isLayout() && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return next;
        }
        if (!parent) return this;
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    if (!current || !(current->isFocused() || current->isLayout())) return current;

    const bool horizontal = _layoutType == Type::HORIZONTAL;
    const bool vertical = _layoutType == Type::VERTICAL;
    if (!horizontal && !vertical) return current;
    const FocusDirection back = horizontal ? FocusDirection::LEFT : FocusDirection::UP;
    const FocusDirection forth = horizontal ? FocusDirection::RIGHT : FocusDirection::DOWN;
    if (direction == back) return getPreviousFocusedWidget(direction, current);
    if (direction == forth) return getNextFocusedWidget(direction, current);
    // Across the layout's direction: the layout above decides.
    if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

Widget* Layout::focusInto(Widget* child, FocusDirection direction, Widget* current) {
    if (Layout* layout = asLayout(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild()) return this;
    Widget* previous = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, previous);
    const int index = _passFocusCallback ? _passFocusCallback(direction, previous) : 0;
    Widget* child = getChildWidgetByIndex(index);
    return child ? focusInto(child, direction, current) : this;
}

// ---------------------------------------------------------------------------
// Stepping through the children

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (!getChildWidgetByIndex(0)) return current;
    const std::ptrdiff_t count = _children.size();
    // Children after current (all of them when it is not one), then, with
    // loop focus, all from the first.
    for (int round = 0; round < (_loopFocus ? 2 : 1); ++round) {
        std::ptrdiff_t start = round == 0 ? _children.getIndex(current) + 1 : 0;
        if (round == 1 && !checkFocusEnabledChild()) return current->isLayout() ? current : _focusedWidget;
        for (std::ptrdiff_t i = start; i < count; ++i) {
            Node* child = _children.at(i);
            if (focusable(child)) return focusInto(static_cast<Widget*>(child), direction, current);
            // Stepped over: the search goes on from it.
            if (auto* widget = dynamic_cast<Widget*>(child)) current = widget;
        }
    }
    return leaveAtEnd(direction, current);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    if (!getChildWidgetByIndex(0)) return current;
    const std::ptrdiff_t count = _children.size();
    for (int round = 0; round < (_loopFocus ? 2 : 1); ++round) {
        std::ptrdiff_t start = round == 0 ? _children.getIndex(current) - 1 : count - 1;
        if (round == 0 && start < -1) start = -1;
        if (round == 1 && !checkFocusEnabledChild()) return current->isLayout() ? current : _focusedWidget;
        for (std::ptrdiff_t i = start; i >= 0; --i) {
            Node* child = _children.at(i);
            if (focusable(child)) return focusInto(static_cast<Widget*>(child), direction, current);
            if (auto* widget = dynamic_cast<Widget*>(child)) current = widget;
        }
    }
    return leaveAtEnd(direction, current);
}

Widget* Layout::leaveAtEnd(FocusDirection direction, Widget* current) {
    if (!isLastWidgetInContainer(current, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current->isLayout() ? current : _focusedWidget;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    Layout* parent = asLayout(widget->getParent());
    if (!parent) return true;
    const std::ptrdiff_t index = parent->_children.getIndex(widget);
    const std::ptrdiff_t last = parent->_children.size() - 1;
    const bool horizontal = parent->_layoutType == Type::HORIZONTAL;
    const bool vertical = parent->_layoutType == Type::VERTICAL;
    if (!horizontal && !vertical) return false;
    const FocusDirection back = horizontal ? FocusDirection::LEFT : FocusDirection::UP;
    const FocusDirection forth = horizontal ? FocusDirection::RIGHT : FocusDirection::DOWN;
    if (direction == back) return index == 0 && isLastWidgetInContainer(parent, direction);
    if (direction == forth) return index == last && isLastWidgetInContainer(parent, direction);
    return isLastWidgetInContainer(parent, direction);
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    const bool acrossRows = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    for (Layout* layout = asLayout(widget->getParent()); layout; layout = asLayout(layout->getParent())) {
        if (!layout->_loopFocus) continue;
        if (layout->_layoutType == Type::HORIZONTAL) {
            if (acrossRows) return true;
        } else if (layout->_layoutType == Type::VERTICAL) {
            if (!acrossRows) return true;
        } else {
            return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Entering a layout: the nearest or farthest child

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    Widget* first = findFirstNonLayoutWidget();
    if (!first) return;
    const Vec2 p = getWorldCenterPoint(baseWidget);
    const Vec2 q = getWorldCenterPoint(first);
    bool nearest = false;
    switch (direction) {
        case FocusDirection::LEFT:
            nearest = p.x > q.x;
            break;
        case FocusDirection::RIGHT:
            nearest = p.x <= q.x;
            break;
        case FocusDirection::UP:
            nearest = p.y < q.y;
            break;
        case FocusDirection::DOWN:
            nearest = p.y > q.y;
            break;
    }
    if (nearest) {
        _passFocusCallback = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    } else {
        _passFocusCallback = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };
    }
}

// The index of the focusable child nearest to (or farthest from) the base
// widget; a child layout counts with its own nearest (farthest) child.
int Layout::findExtremeChildWidgetIndex(Widget* baseWidget, bool nearest) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = nearest ? FLT_MAX : -FLT_MAX;
    int found = 0;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!focusable(child)) continue;
        Layout* layout = asLayout(child);
        const float distance = layout ? layout->calculateExtremeDistance(baseWidget, nearest)
                                      : (getWorldCenterPoint(static_cast<Widget*>(child)) - base).length();
        if (nearest ? distance < best : distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findNearestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    return findExtremeChildWidgetIndex(baseWidget, true);
}

int Layout::findFarthestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    return findExtremeChildWidgetIndex(baseWidget, false);
}

// The smallest (largest) distance, in whole points, from the base widget to
// a focusable widget in the layout, at any depth.
float Layout::calculateExtremeDistance(Widget* baseWidget, bool nearest) {
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = nearest ? FLT_MAX : -FLT_MAX;
    for (Node* child : _children) {
        float distance = 0.0f;
        if (Layout* layout = asLayout(child)) {
            distance = std::trunc(layout->calculateExtremeDistance(baseWidget, nearest));
        } else if (focusable(child)) {
            distance = std::trunc((getWorldCenterPoint(static_cast<Widget*>(child)) - base).length());
        } else {
            continue;
        }
        best = nearest ? std::min(best, distance) : std::max(best, distance);
    }
    return best;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    const Layout* layout = asLayout(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Size Layout::getLayoutAccumulatedSize() const {
    Size sum;
    int widgets = 0;
    for (Node* child : _children) {
        if (const Layout* layout = asLayout(child)) {
            const Size size = layout->getLayoutAccumulatedSize();
            sum.width += size.width;
            sum.height += size.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++widgets;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
            const Size size = widget->getContentSize();
            sum.width += size.width + (margin.left + margin.right) * 0.5f;
            sum.height += size.height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    // Along a linear layout the sizes add up; across it one child's counts.
    // Without child widgets the sum stands.
    if (widgets > 0) {
        if (_layoutType == Type::VERTICAL) sum.width -= (widgets - 1) * sum.width / widgets;
        if (_layoutType == Type::HORIZONTAL) sum.height -= (widgets - 1) * sum.height / widgets;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Looking through the children

int Layout::findFirstFocusEnabledWidgetIndex() const {
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        if (focusable(_children.at(i))) return static_cast<int>(i);
    }
    return 0;
}

Widget* Layout::findFirstNonLayoutWidget() const {
    for (Node* child : _children) {
        if (const Layout* layout = asLayout(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::getChildWidgetByIndex(std::ptrdiff_t index) const {
    const std::ptrdiff_t count = _children.size();
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(index, 0); i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    for (std::ptrdiff_t i = std::min(index, count) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    return nullptr;
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* child : _children) {
        if (focusable(child)) return true;
    }
    return false;
}

}  // namespace ge::ui
