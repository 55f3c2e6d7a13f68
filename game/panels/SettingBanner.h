#pragma once
// The settings panel: the collection of the piece characters, a replay of the
// tutorial game, the sound switch, and the social account row, which follows
// the social login state: the two connect buttons (pulsing) while logged out,
// the log-out button while logged in, and inert buttons framed by two
// spinning indicators while a login or logout is under way. The row is
// rebuilt on every login event while the panel is on stage; buttons that
// start a login or logout rebuild it from their own callback, which is safe
// (a touched widget and its parents stay alive until the touch is handled).
#include "panels/BaseBanner.h"

namespace ge::ui {
class Button;
}  // namespace ge::ui

class SettingBanner : public BaseBanner {
public:
    enum Tag {
        INERT_TAG = 2,
        TUTORIAL_TAG = 3,
        SOUND_ON_TAG = 4,
        SOUND_OFF_TAG = 5,
        FACEBOOK_TAG = 6,
        WEIBO_TAG = 7,
        LOGOUT_TAG = 8,
        CUTIES_TAG = 9,
    };

    static SettingBanner* create();
    // Its sheets, its busy indicator's among them.
    static const std::vector<std::string>& pictures();
    bool init() override;
    void onEnter() override;

    void buildPanel();
    // Empties the social row and fills it for the current login state.
    void updateSocialRow();
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    ge::Node* getSocialRow() const { return _socialRow; }

private:
    SettingBanner() = default;
    // A button of the panel's, bound to onButton; null without its frames.
    ge::ui::Button* addButton(ge::Node* parent, const char* normal, const char* pressed, float x, float y, int tag);
    // The two spinning indicators above and below the button.
    void addIndicators(ge::Node* button);

    ge::Node* _socialRow = nullptr;
};
