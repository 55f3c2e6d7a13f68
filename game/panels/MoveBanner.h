#pragma once
// The moves panel of the game screen: a frame with the recovery bar of the
// next move, a moves button that only clicks, and a counter of the player's
// moves. It follows the player record: "event_user_update_move" counts the
// label to the new number in about 0.2 s, "event_user_update_move_progress"
// (every second of the recovery timer) refreshes the bar.
#include "common/ListenerList.h"
#include "sprites/Sprite.h"

namespace ge {
namespace ui {
class LoadingBar;
}  // namespace ui
}  // namespace ge

class IncreaseFormatLabel;

class MoveBanner : public ge::Sprite {
public:
    // Null when the frame "arena_time_1.png" is missing.
    static MoveBanner* create();
    ~MoveBanner() override;

    virtual bool initMoveBanner();
    void onEnter() override;
    void onExit() override;

    // The bar shows the record's recovery percent.
    void updateProgress();
    // The counter counts to the record's moves.
    void onMoveChanged();

    ge::ui::LoadingBar* getProgressBar() const { return _progressBar; }
    IncreaseFormatLabel* getMoveLabel() const { return _moveLabel; }

protected:
    MoveBanner() = default;

    ListenerList _listeners;
    ge::ui::LoadingBar* _progressBar = nullptr;
    IncreaseFormatLabel* _moveLabel = nullptr;  // null without the number font
};
