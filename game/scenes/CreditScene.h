#pragma once
// The credits: an endless slow scroll of the makers' portraits, buttons to
// the makers' pages and to rating the game, and the presentation of another
// game with a button to its store page; a video button replays the intro
// video, a back button returns to the menu. Light beams sway over the beach,
// the sea sound loops and, once the scene change has ended, the music plays.
#include <cstdint>

#include "scenes/BaseScene.h"
#include "ui/Widget.h"

namespace ge::ui {
class ZVKTableCell;
class ZVKTableView;
}  // namespace ge::ui

// Where the credits' buttons lead: settings of the build.
struct CreditLinks {
    static constexpr const char* FACEBOOK_PAGE = "https://www.facebook.com/quorvelvarn";
    static constexpr const char* WEIBO_PAGE = "https://weibo.com/quorvelvarn";
    static constexpr const char* WEB_SITE = "https://www.quorvelvarn.com";
    // Store identifiers: this game, and the game the credits present.
    static constexpr const char* GAME_STORE_ID = "quorvel-varn";
    static constexpr const char* OTHER_GAME_STORE_ID = "quorvel-tides";
};

class CreditScene : public BaseScene {
public:
    enum ButtonTag {
        BACK_TAG = 1,
        FACEBOOK_TAG = 2,
        WEIBO_TAG = 3,
        WEB_SITE_TAG = 4,
        RATE_TAG = 5,
        OTHER_GAME_TAG = 6,
        VIDEO_TAG = 7,
    };
    static constexpr int ROWS = 5;
    static constexpr float SCROLL_SPEED = 80.0f;

    static CreditScene* create();
    // Its sheets and pictures (see common/ScreenPictures.h).
    static const std::vector<std::string>& pictures();

    bool init() override;
    // Stops the music and the sea sound.
    void onExit() override;
    // Starts the music.
    void onTransitionFinished() override;

    // Every button's callback, the table's too.
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    ge::ui::ZVKTableView* getTable() const { return _table; }

protected:
    CreditScene() = default;

private:
    ge::ui::ZVKTableCell* makeCell(int row);

    std::uint32_t _seaSoundId = 0;
    ge::ui::ZVKTableView* _table = nullptr;
};
