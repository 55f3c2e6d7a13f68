#pragma once
// What a widget tells the layout manager of its container: a margin, and in
// the subclasses a gravity or an alignment. A widget keeps at most one
// parameter of each type and answers with the one set last.
#include <string>

#include "base/Ref.h"

namespace ge::ui {

// Points around a widget, in this order: left, top, right, bottom.
struct Margin {
    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool equals(const Margin& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    static const Margin ZERO;
};

class LayoutParameter : public Ref {
public:
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // A new autoreleased parameter of type NONE with a zero margin.
    static LayoutParameter* create();

    // A new autoreleased parameter of the same class with this one's values.
    LayoutParameter* clone();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new autoreleased parameter of this class, with its defaults.
    virtual LayoutParameter* createCloneInstance();
    // Copies the model's values that this class knows.
    virtual void copyProperties(LayoutParameter* model);

protected:
    LayoutParameter() = default;

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

// For the horizontal and vertical layouts: where a child stands across the
// layout's direction (the values 1 and 2 place like NONE).
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class Gravity { NONE = 0, LEFT = 1, TOP = 2, RIGHT = 3, BOTTOM = 4, CENTER_VERTICAL = 5, CENTER_HORIZONTAL = 6 };

    // A new autoreleased parameter of type LINEAR, gravity NONE.
    static LinearLayoutParameter* create();

    void setGravity(Gravity gravity) { _linearGravity = gravity; }
    Gravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    Gravity _linearGravity = Gravity::NONE;
};

// For the relative layout: where a child stands in the layout, or beside a
// sibling found by its relative name.
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class Align {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER,
        PARENT_CENTER,
        PARENT_RIGHT_CENTER,
        PARENT_BOTTOM_LEFT,
        PARENT_BOTTOM_CENTER,
        PARENT_BOTTOM_RIGHT,
        ABOVE_LEFT,
        ABOVE_CENTER,
        ABOVE_RIGHT,
        LEFT_OF_TOP,
        LEFT_OF_CENTER,
        LEFT_OF_BOTTOM,
        RIGHT_OF_TOP,
        RIGHT_OF_CENTER,
        RIGHT_OF_BOTTOM,
        BELOW_LEFT,
        BELOW_CENTER,
        BELOW_RIGHT,
    };

    // A new autoreleased parameter of type RELATIVE, align NONE, no names.
    static RelativeLayoutParameter* create();

    void setAlign(Align align) { _relativeAlign = align; }
    Align getAlign() const { return _relativeAlign; }
    // The relative name of the sibling to stand beside.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // This child's own name for its siblings to refer to.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    // Set while a relative layout runs, once the child is placed.
    bool isPlaced() const { return _placed; }
    void setPlaced(bool placed) { _placed = placed; }

protected:
    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

    Align _relativeAlign = Align::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _placed = false;
};

// Anything that carries a layout parameter: the widgets.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace ge::ui
