#pragma once
// The base of the game's full-height modal panels. A panel waits off screen
// to the right of the scene's banner layer; show pushes a panel mask on the
// running screen (the blur is taken while the panel is still outside) and
// slides the panel in; hide pops the mask at once and slides the panel out.
// The base builds the frame: the background, the title label and the close
// button on a 720 x 1363 inner node, in a width that suits the visible
// area's shape. Subclasses add their content to the inner node.
//
// scaledFontSize is the size rule of every localised label of the panels.
#include <string>
#include <vector>

#include "common/ListenerList.h"
#include "scene/Node.h"
#include "ui/Widget.h"

namespace ge {
class Label;
}  // namespace ge

// size x the string table's "font_size_diff" percent, truncated.
int scaledFontSize(int size);

// The shapes of the visible area (r = visible height / visible width): narrow
// for 1.4 < r < 1.6, tall for r > 1.7, else the default.
enum class AspectClass { DEFAULT, NARROW, TALL };
AspectClass visibleAspectClass();

class BaseBanner : public ge::Node {
public:
    static constexpr float HEIGHT = 1363;
    static constexpr int CLOSE_BUTTON_TAG = 1;

    // The sheets a panel's frame and close button draw from (see
    // common/ScreenPictures.h); each panel's own list adds its own.
    static const std::vector<std::string>& pictures();

    ~BaseBanner() override;
    bool init() override;
    // Removes the listeners of the list.
    void onExit() override;

    void show();
    void hide(bool animated);
    // BEGAN clicks; ENDED on the close button hides the panel.
    void onCloseButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    // The banner's width and the close button's place for a shape.
    static float widthFor(AspectClass shape);
    static ge::Vec2 closeButtonPositionFor(AspectClass shape);

    ge::Node* getPanel() const { return _panel; }
    ge::Label* getTitle() const { return _title; }

protected:
    BaseBanner() = default;

    ge::Node* _panel = nullptr;
    ge::Label* _title = nullptr;  // null when the table's font is missing
    // Listeners a subclass added to the director's dispatcher.
    ListenerList _listeners;
};
