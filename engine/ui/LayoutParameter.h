#pragma once
// What a widget tells the layout manager of its container: a margin, and in
// the subclasses a gravity or an alignment. A widget keeps at most one
// parameter of each type and answers with the one set last.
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

// Anything that carries a layout parameter: the widgets.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace ge::ui
