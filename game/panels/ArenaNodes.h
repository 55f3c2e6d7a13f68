#pragma once
// Nodes of the arena's cards, television and notices: texts of the string
// table in its font, numbers in "erasbd.ttf", player names in the system
// font, rows that centre two nodes side by side on one point, and placing a
// child that may be missing.
#include <string>
#include <vector>

#include "base/Types.h"
#include "math/Geometry.h"
#include "renderer/FontDefinition.h"

#include "scene/Node.h"
#include "ui/Widget.h"

namespace ge {
class Animation;
class Label;
namespace ui {
class Button;
}  // namespace ui
}  // namespace ge

class BaseScene;

// The usual text colour of the panels.
extern const ge::Color3B kArenaTextColor;

// The string table's "font_name" at scaledFontSize(size), in the text colour;
// null (logged) when the font cannot be loaded.
ge::Label* localizedLabel(const std::string& text, int size);
// The same, wrapped in a box of the dimensions with the alignments.
ge::Label* localizedLabel(const std::string& text, int size, const ge::Size& dimensions, ge::TextHAlignment hAlignment,
                          ge::TextVAlignment vAlignment);
// "erasbd.ttf" at the size, default colour; null when it cannot be loaded.
ge::Label* numberLabel(const std::string& text, float size);
// The system font "AppleSDGothicNeo-SemiBold" at 40.
ge::Label* nameLabel(const std::string& text);

// A row: a node with anchor (0.5, 0.5) holding first at (w1 / 2, 0) and
// second at (w1 + gap + w2 / 2, 0), its content size (w1 + gap + w2, 0), so
// that the pair is centred on the row's position. Widths are the nodes'
// widths times their x scale; a null node takes no room (the gap stays).
ge::Node* pairRow(ge::Node* first, ge::Node* second, float gap);

// The node's scale that fits its width into maxWidth: min(1, maxWidth / width).
float fitScale(const ge::Node* node, float maxWidth);

// The child at (x, y) in the parent (z 0), when it could be made; returns it.
template <class T>
T* placeChild(ge::Node* parent, T* child, float x, float y, int z = 0) {
    if (child) {
        child->setPosition(x, y);
        parent->addChild(child, z);
    }
    return child;
}

// The director's running scene when it is a game screen, else null.
BaseScene* runningBaseScene();

// An animation of those of the named sprite frames that the cache has, the
// delay per frame, one loop; without frames an empty animation (which plays
// in no time).
ge::Animation* animationOfFrames(const std::vector<std::string>& names, float delay);

// A button of the normal and pressed sprite frames at the position in the
// parent (with the z order and tag) whose touches go to the callback; null
// (logged) without its frames.
ge::ui::Button* addFrameButton(ge::Node* parent, const std::string& normal, const std::string& pressed,
                               const ge::Vec2& position, int z, int tag, const ge::ui::Widget::TouchCallback& callback);
