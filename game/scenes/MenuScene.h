#pragma once
// The main menu: an animated sea with a fish, the title with two slowly
// turning shines, and three animated buttons: the arena (tag 1), the
// credits (tag 2) and the settings panel (tag 3). The sea sound loops while
// the menu is shown.
#include <cstdint>

#include "scenes/BaseScene.h"
#include "ui/Widget.h"

class MenuScene : public BaseScene {
public:
    static constexpr int ARENA_TAG = 1;
    static constexpr int CREDIT_TAG = 2;
    static constexpr int SETTING_TAG = 3;
    static constexpr int FISH_TAG = 4;

    static MenuScene* create();
    // Its sheets and pictures, its panels' among them (see
    // common/ScreenPictures.h).
    static const std::vector<std::string>& pictures();

    virtual bool initMenu();
    // Stops the sea sound.
    void onExit() override;

    // The buttons' touch callback: a click when a touch begins, the button's
    // screen or panel when it ends on it.
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    // The title node (positions and scale follow the screen's shape).
    ge::Node* getTitle() const { return _title; }

protected:
    MenuScene() = default;

private:
    void addTitle(float ratio);

    std::uint32_t _seaSoundId = 0;
    ge::Node* _title = nullptr;
};
