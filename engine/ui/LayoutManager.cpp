/*
 * Positions a layout's child widgets in a row, in a column, or by alignment to the layout or to a
 * named sibling. Each doLayout copies the element list, narrows it with childrenWith to the
 * widgets whose parameter it understands, and sets their positions one by one. The linear managers
 * carry a running edge from child to child, read back from the child just moved. The relative
 * manager repeats its pass, with alignedPosition finding the place and marginUse choosing the
 * margins; the placed flag on each parameter carries progress between passes. Y grows upwards, so
 * the top edge lies at the layout's height.
 */
#include "ui/LayoutManager.h"

#include <vector>

#include "base/RefPtr.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace ge::ui {

namespace {

// The manager is autoreleased, so the caller does not own it and must retain it to keep it longer.
template <class T>
T* createManager() {
    T* manager = new T();
    manager->autorelease();
    return manager;
}

// The child widgets that carry a parameter of type P, in child order, with
// their parameters; the list is a retained copy of the layout's elements.
template <class P>
struct Placed {
    // Neither pointer is owned here; the element list copied in doLayout has to outlive these
    // entries.
    Widget* widget;
    P* parameter;
};

// Nodes that are not widgets drop out, and so do widgets with no parameter or one of another type,
// since dynamic_cast gives null for both.
template <class P>
std::vector<Placed<P>> childrenWith(const Vector<Node*>& elements) {
    std::vector<Placed<P>> result;
    for (Node* node : elements) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget) continue;
        if (auto* parameter = dynamic_cast<P*>(widget->getLayoutParameter())) result.push_back({widget, parameter});
    }
    return result;
}

}  // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return createManager<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    // A copy, so the loop does not depend on the layout's own list staying unchanged while
    // children are moved.
    const Vector<Node*> elements = layout->getLayoutElements();
    const float height = layout->getLayoutContentSize().height;
    float left = 0.0f;
    using Gravity = LinearLayoutParameter::Gravity;
    for (const auto& [child, parameter] : childrenWith<LinearLayoutParameter>(elements)) {
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        // setPosition places the anchor point, not the left edge. With left 100, width 40 and
        // anchor 0.5, x is 120 and the child spans 100..140.
        float x = left + anchor.x * size.width;
        float y = 0.0f;
        switch (parameter->getGravity()) {
            case Gravity::BOTTOM:
                y = anchor.y * size.height;
                break;
            case Gravity::CENTER_VERTICAL:
                // The anchor offset is taken out of the centre: for height 100, a child 20 high
                // with anchor 0 gets y 40 and spans 40..60.
                y = height * 0.5f - size.height * (0.5f - anchor.y);
                break;
            default:
                y = height - (1.0f - anchor.y) * size.height;
                break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Read after setPosition, because the boundary follows the new position. From left 0, a
        // left margin of 10, a width of 40 and a right margin of 5 start the next child at 55.
        left = child->getRightBoundary() + margin.right;
    }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return createManager<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Vector<Node*> elements = layout->getLayoutElements();
    const Size layoutSize = layout->getLayoutContentSize();
    // The running edge starts at the layout's top and moves down.
    float top = layoutSize.height;
    using Gravity = LinearLayoutParameter::Gravity;
    for (const auto& [child, parameter] : childrenWith<LinearLayoutParameter>(elements)) {
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        // With top 200, height 30 and anchor 0.5, y is 185 and the child spans 170..200 before
        // margins.
        float y = top - (1.0f - anchor.y) * size.height;
        float x = 0.0f;
        switch (parameter->getGravity()) {
            case Gravity::RIGHT:
                x = layoutSize.width - (1.0f - anchor.x) * size.width;
                break;
            case Gravity::CENTER_HORIZONTAL:
                x = layoutSize.width * 0.5f - size.width * (0.5f - anchor.x);
                break;
            default:
                x = anchor.x * size.width;
                break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The boundary already includes the top margin through the new position, so only the
        // bottom margin is left to take off.
        top = child->getBottomBoundary() - margin.bottom;
    }
}

// ---------------------------------------------------------------------------
// Relative

RelativeLayoutManager* RelativeLayoutManager::create() { return createManager<RelativeLayoutManager>(); }

namespace {

using Align = RelativeLayoutParameter::Align;

// Which margins an alignment applies: +1 adds the margin, -1 subtracts it.
struct MarginUse {
    int left, top, right, bottom;
};

// A margin applies on the side where the child meets an edge of the layout or sibling, and pushes
// it away from that edge; a centred axis uses none. ABOVE_LEFT, for example, adds the bottom
// margin to rise off the sibling and the left margin to shift from the shared left edge.
MarginUse marginUse(Align align) {
    switch (align) {
        // Grouped with the top left corner because alignedPosition puts both there.
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            return {1, 1, 0, 0};
        case Align::PARENT_TOP_CENTER:
            return {0, 1, 0, 0};
        case Align::PARENT_TOP_RIGHT:
            return {0, 1, 1, 0};
        case Align::PARENT_LEFT_CENTER:
            return {1, 0, 0, 0};
        case Align::PARENT_CENTER:
            return {0, 0, 0, 0};
        case Align::PARENT_RIGHT_CENTER:
            return {0, 0, 1, 0};
        case Align::PARENT_BOTTOM_LEFT:
            return {1, 0, 0, 1};
        case Align::PARENT_BOTTOM_CENTER:
            return {0, 0, 0, 1};
        case Align::PARENT_BOTTOM_RIGHT:
            return {0, 0, 1, 1};
        case Align::ABOVE_LEFT:
            return {1, 0, 0, 1};
        case Align::ABOVE_CENTER:
            return {0, 0, 0, 1};
        case Align::ABOVE_RIGHT:
            return {0, 0, 1, 1};
        case Align::LEFT_OF_TOP:
            return {0, 1, 1, 0};
        case Align::LEFT_OF_CENTER:
            return {0, 0, 1, 0};
        case Align::LEFT_OF_BOTTOM:
            return {0, 0, 1, 1};
        case Align::RIGHT_OF_TOP:
            return {1, 1, 0, 0};
        case Align::RIGHT_OF_CENTER:
            return {1, 0, 0, 0};
        case Align::RIGHT_OF_BOTTOM:
            return {1, 0, 0, 1};
        case Align::BELOW_LEFT:
            return {1, 1, 0, 0};
        case Align::BELOW_CENTER:
            return {0, 1, 0, 0};
        case Align::BELOW_RIGHT:
            return {0, 1, 1, 0};
    }
    return {0, 0, 0, 0};
}

// The position for the child, before margins; false while its sibling waits.
bool alignedPosition(const Placed<RelativeLayoutParameter>& entry,
                     const std::vector<Placed<RelativeLayoutParameter>>& siblings, const Size& layoutSize,
                     Vec2& position) {
    Widget* child = entry.widget;
    const Vec2 a = child->getAnchorPoint();
    const float w = child->getContentSize().width, h = child->getContentSize().height;
    const float W = layoutSize.width, H = layoutSize.height;
    // The number is compared with enumerators and indexes the tables below, so the order of Align
    // matters here.
    const int value = static_cast<int>(entry.parameter->getAlign());
    position = Vec2::ZERO;
    // Values past the table compute nothing.
    if (value < 0 || value > static_cast<int>(Align::BELOW_RIGHT)) return true;

    if (value <= static_cast<int>(Align::PARENT_BOTTOM_RIGHT)) {
        // For W 200, w 40 and anchor 0, these are 0, 80 and 160.
        const float left = a.x * w, centreX = W * 0.5f - w * (0.5f - a.x), right = W - (1.0f - a.x) * w;
        const float top = H - (1.0f - a.y) * h, centreY = H * 0.5f - h * (0.5f - a.y), bottom = a.y * h;
        // One entry per alignment from NONE to PARENT_BOTTOM_RIGHT, in enumerator order; a change
        // to that part of Align needs both tables changed too.
        const float xs[] = {left, left, centreX, right, left, centreX, right, left, centreX, right};
        const float ys[] = {top, top, top, top, centreY, centreY, centreY, bottom, bottom, bottom};
        position = Vec2(xs[value], ys[value]);
        return true;
    }

    const std::string& name = entry.parameter->getRelativeToWidgetName();
    const Placed<RelativeLayoutParameter>* sibling = nullptr;
    // An empty name matches nothing, so unnamed siblings are not picked by accident. When names
    // repeat, the first in child order wins.
    if (!name.empty()) {
        for (const auto& other : siblings) {
            if (other.parameter->getRelativeName() == name) {
                sibling = &other;
                break;
            }
        }
    }
    // Without a sibling to align to, the child counts as done at (0, 0), and doLayout still adds
    // its margins.
    if (!sibling) return true;
    // A child that names itself also ends here in every pass, and so keeps its old position.
    if (!sibling->parameter->isPlaced()) return false;

    const Widget* r = sibling->widget;
    // The sibling has been moved by now, so these edges include its margins.
    const float rLeft = r->getLeftBoundary(), rRight = r->getRightBoundary();
    const float rBottom = r->getBottomBoundary(), rTop = r->getTopBoundary();
    const float rw = r->getContentSize().width, rh = r->getContentSize().height;
    // For a sibling spanning 100..140 and a child 20 high with anchor 0.5, aboveY is 150
    // (140..160), belowY is 90 (80..100) and besideCentre is 120.
    const float aboveY = rTop + a.y * h, belowY = rBottom - (1.0f - a.y) * h;
    const float leftOfX = rLeft - (1.0f - a.x) * w, rightOfX = rRight + a.x * w;
    const float besideTop = rTop - (1.0f - a.y) * h, besideCentre = rBottom + rh * 0.5f + a.y * h - h * 0.5f;
    const float besideBottom = rBottom + a.y * h;
    const float alignLeft = rLeft + a.x * w, alignCentre = rLeft + rw * 0.5f + a.x * w - w * 0.5f;
    const float alignRight = rRight - (1.0f - a.x) * w;
    switch (entry.parameter->getAlign()) {
        case Align::ABOVE_LEFT: position = Vec2(alignLeft, aboveY); break;
        case Align::ABOVE_CENTER: position = Vec2(alignCentre, aboveY); break;
        case Align::ABOVE_RIGHT: position = Vec2(alignRight, aboveY); break;
        case Align::LEFT_OF_TOP: position = Vec2(leftOfX, besideTop); break;
        case Align::LEFT_OF_CENTER: position = Vec2(leftOfX, besideCentre); break;
        case Align::LEFT_OF_BOTTOM: position = Vec2(leftOfX, besideBottom); break;
        case Align::RIGHT_OF_TOP: position = Vec2(rightOfX, besideTop); break;
        case Align::RIGHT_OF_CENTER: position = Vec2(rightOfX, besideCentre); break;
        case Align::RIGHT_OF_BOTTOM: position = Vec2(rightOfX, besideBottom); break;
        case Align::BELOW_LEFT: position = Vec2(alignLeft, belowY); break;
        case Align::BELOW_CENTER: position = Vec2(alignCentre, belowY); break;
        case Align::BELOW_RIGHT: position = Vec2(alignRight, belowY); break;
        default: break;
    }
    return true;
}

}  // namespace

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    const Vector<Node*> elements = layout->getLayoutElements();
    const Size layoutSize = layout->getLayoutContentSize();
    const auto children = childrenWith<RelativeLayoutParameter>(elements);
    // The flags outlive a layout pass, so all are cleared first; a leftover one would let a child
    // align to a sibling's old place.
    for (const auto& entry : children) entry.parameter->setPlaced(false);

    // A placed sibling counts at once, so a chain listed in dependency order finishes in one pass.
    // Listed in reverse, three children need three passes, one placed in each.
    for (size_t pass = 0; pass < children.size(); ++pass) {
        for (const auto& entry : children) {
            if (entry.parameter->isPlaced()) continue;
            Vec2 position;
            if (!alignedPosition(entry, children, layoutSize, position)) continue;
            const int value = static_cast<int>(entry.parameter->getAlign());
            // An alignment outside the table stays at (0, 0) without margins.
            if (value >= 0 && value <= static_cast<int>(Align::BELOW_RIGHT)) {
                const MarginUse use = marginUse(entry.parameter->getAlign());
                const Margin& margin = entry.parameter->getMargin();
                position.x += use.left * margin.left - use.right * margin.right;
                position.y += use.bottom * margin.bottom - use.top * margin.top;
            }
            entry.widget->setPosition(position);
            // Set only after setPosition, since children waiting for this one read its edges as
            // soon as the flag is on.
            entry.parameter->setPlaced(true);
        }
    }
}

}  // namespace ge::ui
