#pragma once
// The hub of the online arena: the live leaderboard television, a snoring
// character on a bed, the sea, a return button (to the menu), a start button
// (a game, or the tutorial game until it was played) and, while the player is
// logged in, a data button with the player's photo that opens the name card
// panel.
//
// When the screen has come up, and on every user-data answer of the game
// server, it compares the server's stars with the player record's: more stars
// on the server are announced with the star notice, after which the name card
// panel slides in and animates to the server's data; when that ends, the
// server's data are merged into the player record and a rise of the mascot's
// rarity is celebrated with the name card sharing panel. One such chain runs
// at a time; a logout while it runs ends it (the notice or the card goes with
// its mask, and the screen is no longer busy).
#include <cstdint>

#include "panels/BaseBanner.h"
#include "scenes/BaseScene.h"

namespace ge::ui {
class Button;
}  // namespace ge::ui

class ArenaNameCardBanner;
class NoticeWinBanner;

class ArenaScene : public BaseScene {
public:
    enum Tag { RETURN_TAG = 0, DATA_TAG = 1, START_TAG = 2 };

    // The design positions of the screen's nodes for a shape of the visible
    // area.
    struct Layout {
        ge::Vec2 returnButton;
        ge::Vec2 bed;
        ge::Vec2 television;
        ge::Vec2 startButton;
        ge::Vec2 dataButton;
    };
    static Layout layoutFor(AspectClass shape);

    static ArenaScene* create();
    // Its sheets and pictures: its television's, its name card's (the
    // mascot of the player's rarity) and notices', its panels' (see
    // common/ScreenPictures.h).
    static std::vector<std::string> pictures();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onTransitionFinished() override;

    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);
    // The data button and the name card panel follow the login state.
    void updateDataButton();
    void checkStarAward();
    void onStarNoticeClosed();
    void onNameCardUpdated();
    // Merges the server's user data (without "score") into the player
    // record; true when the rarity rose.
    bool applyServerUserData();

    ge::Node* getDataButtonHolder() const { return _dataButtonHolder; }
    ArenaNameCardBanner* getNameCardPanel() const { return _nameCardPanel; }
    NoticeWinBanner* getStarNotice() const { return _starNotice; }
    bool isStarAwardRunning() const { return _awardRunning; }

protected:
    ArenaScene() = default;

private:
    ge::ui::Button* addButton(ge::Node* parent, const char* normal, const char* pressed, const ge::Vec2& position,
                              int tag);
    // Takes the name card panel (with its mask) and a star notice away, and
    // ends a running award chain.
    void dropNameCardPanel();

    ge::Node* _dataButtonHolder = nullptr;
    std::uint32_t _seaSound = 0;
    ArenaNameCardBanner* _nameCardPanel = nullptr;  // a child of the banner layer
    NoticeWinBanner* _starNotice = nullptr;          // while it shows
    bool _awardRunning = false;
    Layout _layout;
};
