#pragma once
// The placement rules of the vertical, horizontal and relative layouts. A
// layout makes a new manager of its type for every layout pass; the manager
// reads the layout's size and children through LayoutProtocol and moves the
// child widgets that carry a parameter of its kind (others keep their place).
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"

namespace ge {
class Node;
}

namespace ge::ui {

class LayoutManager;

// What a manager needs of a layout.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Children left to right in child order, each after the previous one's right
// edge and right margin; across by gravity (top by default).
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Children top to bottom in child order, each below the previous one's bottom
// edge and bottom margin; across by gravity (left by default).
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Each child by its alignment, to the layout or to a sibling named by its
// relative name. A child whose sibling is not placed yet waits for a later
// pass; there are as many passes as children, so a child still waiting after
// the last one (a cycle) keeps its old position.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

}  // namespace ge::ui
