#pragma once
// The player's name card in the arena: the mascot (a "cutie" in one of five
// forms, one per rarity), the rarity's colours and level, a dial of the
// progress towards the next rarity, the stars won, the weekly titles, the
// photo, name and gender. It is built from the player record; when the game
// server has more stars for the player, updateFromServer animates the card to
// the server's data (stars count up, the dial turns, a rise of rarity plays
// the level-up with the mascot's upgrade and confetti) and then tells the
// arena screen (ArenaScene::onNameCardUpdated).
//
// ArenaNameCardBanner is the panel that slides down from above the screen
// with the card and a back button. Cutie is the touchable mascot.
//
// Rarities outside 1 to 5 are shown as the nearest of them. The card holds
// the sheet of the mascot it shows with the screen's pictures
// (common/ScreenPictures.h): the one of its rarity when made, the next one
// from the moment the server's data tells of a rise.
#include <functional>
#include <string>

#include "common/ListenerList.h"
#include "panels/NameCardParts.h"
#include "sprites/Sprite.h"
#include "ui/Widget.h"

namespace ge {
class Animation;
class Event;
class FiniteTimeAction;
class Label;
class Touch;
}  // namespace ge

class IncreaseFormatLabel;

class Cutie : public ge::Sprite {
public:
    // The mascot of the form (frame "c_<form>_cellcute_0001.png"); null
    // without that frame.
    static Cutie* create(int form, std::function<void()> clickCallback);
    void onEnter() override;
    void onExit() override;
    // A touch inside the content rectangle (edges included) calls back and is
    // claimed; any other passes on.
    virtual bool onTouchBegan(ge::Touch* touch, ge::Event* event);

private:
    Cutie() = default;
    std::function<void()> _clickCallback;
    ListenerList _listeners;
};

class ArenaNameCard : public ge::Node {
public:
    static ArenaNameCard* create();
    bool init() override;

    // The star display on the star mark shows n (shrunk to 120 wide).
    void setStar(int count);
    void setWeekChampion(int count);
    // Animates the card to the server's cached user data (see above).
    void updateFromServer();
    // The card takes the rarity's colours, level and dial, and the mascot
    // plays its upgrade.
    void levelUp(int rarity);
    void playIdle();
    void onCutieClicked();
    void playUpgrade();
    void playCheer();
    // The mascot's action for the form: its frames that exist.
    ge::Animation* cutieAnimation(const std::string& action, int form) const;

    int getRarity() const { return _rarity; }
    Cutie* getCutie() const { return _cutie; }
    IncreaseFormatLabel* getStarLabel() const { return _starLabel; }
    ge::Node* getDial() const { return _dial; }
    ge::Sprite* getStarMark() const { return _starMark; }
    ge::Label* getWeekChampionLabel() const { return _weekChampionLabel; }
    const CardFrame& getFrame() const { return _frame; }

    // The dial turns at 30 degrees per second; a progress p turns it to -120 p.
    static constexpr float DIAL_SPEED = 30;

private:
    ArenaNameCard() = default;
    // The three sectors of the dial for the rarity.
    void buildDial(int rarity);
    // The arena screen is told, when it is the running scene.
    static void tellScene();

    int _rarity = 1;
    Cutie* _cutie = nullptr;
    IncreaseFormatLabel* _starLabel = nullptr;
    CardFrame _frame;
    ge::Node* _dial = nullptr;
    ge::Label* _weekChampionLabel = nullptr;
    ge::Sprite* _starMark = nullptr;
};

class ArenaNameCardBanner : public ge::Node {
public:
    // The back button's tag, unlike those of the arena's other buttons (the
    // panel waits above the screen with its button).
    static constexpr int BACK_TAG = 11;

    // Waits just above the screen.
    static ArenaNameCardBanner* create();
    bool init() override;

    // Slides down over a new panel mask ("banner.mp3"); nothing when shown.
    void show();
    // Slides down (unless shown) and animates the card to the server's data.
    // pushMask false (the arena's case) leaves the mask to the one already in
    // place under the panel, the star notice's.
    void showAndUpdate(bool pushMask = false);
    // Slides back up and pops its mask; nothing when hidden.
    void hide();
    // The panel is taken away for good: its mask goes at once when shown.
    void dismiss();
    void onBackButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);

    bool isShown() const { return _shown; }
    ArenaNameCard* getCard() const { return _card; }

private:
    ArenaNameCardBanner() = default;
    void slideDown(ge::FiniteTimeAction* then);

    ArenaNameCard* _card = nullptr;
    bool _shown = false;
};
