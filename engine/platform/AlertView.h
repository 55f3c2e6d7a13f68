#pragma once
// The picture of one alert: the visible part of the GL view dimmed, and in
// its middle a rounded panel with the title, the message wrapped to the
// panel's width, and one button across the panel's foot. It is laid out in
// pixels of the view (the node is scaled by the inverse of the view's
// scale), so the text is drawn sharp at its own size whatever the design
// resolution; its sizes are points, so the panel and its text keep their
// size to the eye on a high-density display (the view's content scale
// factor: pixels per point). A message too long for the window is drawn
// smaller, and cut at the foot of the room left when even the smallest size
// does not fit.
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "scene/Node.h"

namespace ge {

class DrawNode;
class Label;

struct Alert {
    std::string title;    // may be empty
    std::string message;  // may be empty
    std::string button;
};

class AlertView : public Node {
public:
    // The system font of the texts.
    static constexpr const char* FONT_NAME = "Helvetica";

    // Where the view shows: the visible rectangle in design points, the
    // view's scale (pixels per design point) on each axis and its content
    // scale factor (pixels per point of the display).
    struct Frame {
        Rect visible;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float contentScale = 1.0f;
        bool operator==(const Frame& other) const {
            return visible.equals(other.visible) && scaleX == other.scaleX && scaleY == other.scaleY &&
                   contentScale == other.contentScale;
        }
        bool operator!=(const Frame& other) const { return !(*this == other); }
    };

    // Autoreleased; null when the frame has no area.
    static AlertView* create(const Alert& alert, const Frame& frame);
    // The sizes, in whole pixels, that the texts may take in the font at a
    // content scale factor.
    static std::vector<int> fontSizes(float contentScale);

    const Frame& getFrame() const { return _frame; }
    // The panel and its button, in the node's own space (pixels).
    const Rect& getPanelRect() const { return _panelRect; }
    const Rect& getButtonRect() const { return _buttonRect; }
    // Whether a point of the scene (design points) lies on the button.
    bool isOnButton(const Vec2& scenePoint) const;
    // The button's pressed look.
    void setButtonPressed(bool pressed);
    bool isButtonPressed() const;

    Label* getTitleLabel() const { return _title; }
    Label* getMessageLabel() const { return _message; }
    Label* getButtonLabel() const { return _buttonLabel; }

private:
    AlertView() = default;
    bool init(const Alert& alert, const Frame& frame);

    Frame _frame;
    Rect _panelRect;
    Rect _buttonRect;
    DrawNode* _pressedLook = nullptr;  // children, held by the node
    Label* _title = nullptr;
    Label* _message = nullptr;
    Label* _buttonLabel = nullptr;
};

}  // namespace ge
