/*
 * Builds the moves panel once and then keeps it in step with the current user through two events.
 * initMoveBanner creates the bar, the button and the counter and gives them their first values.
 * onEnter subscribes to the events and onExit drops them, so the panel reacts only between the
 * two. The handlers read the user afresh each time and leave the display as it is when there is no
 * user.
 */
#include "panels/MoveBanner.h"

#include <new>

#include "base/Log.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/IncreaseFormatLabel.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"

MoveBanner* MoveBanner::create() {
    auto* banner = new (std::nothrow) MoveBanner();
    // The null test comes first, so a failed allocation never reaches the init call.
    return ge::ui::autoreleasedOrNull(banner, banner && banner->initMoveBanner());
}

MoveBanner::~MoveBanner() = default;

bool MoveBanner::initMoveBanner() {
    if (!hasFrame("arena_time_1.png") || !initWithSpriteFrameName("arena_time_1.png")) return false;

    _progressBar = ge::ui::LoadingBar::create();
    if (hasFrame("arena_time_0.png")) _progressBar->loadTexture("arena_time_0.png", ge::ui::TextureResType::PLIST);
    _progressBar->setPosition(161, 43);
    addChild(_progressBar);

    if (ge::ui::Button* button = frameButton("btn_game_move_0.png", "btn_game_move_1.png")) {
        button->setPosition(108, 41);
        button->addTouchEventListener([](ge::Ref*, ge::ui::Widget::TouchEventType type) {
            if (type == ge::ui::Widget::TouchEventType::BEGAN) playGameEffect("button_0.mp3");
        });
        addChild(button);
    }

    // Centred where the button leaves room on the bar: at this size even
    // "1,000" keeps clear of the button.
    _moveLabel = IncreaseFormatLabel::create("erasbd.ttf", 26);
    if (_moveLabel) {
        // The first number is set directly; only later changes count up or down to their value.
        if (User* record = GameContext::currentUser()) _moveLabel->setValue(record->getMove());
        _moveLabel->setPosition(171, 41);
        addChild(_moveLabel);
    } else {
        // A missing font does not fail the panel: the label stays null, which onMoveChanged checks
        // for.
        ge::log("MoveBanner: no font \"erasbd.ttf\"; the moves are not shown");
    }
    // Has to follow the creation of the bar, which updateProgress uses without a null test.
    updateProgress();
    return true;
}

void MoveBanner::onEnter() {
    Sprite::onEnter();
    _listeners.addCustom(User::EVENT_UPDATE_MOVE, [this] { onMoveChanged(); });
    _listeners.addCustom(User::EVENT_UPDATE_MOVE_PROGRESS, [this] { updateProgress(); });
}

void MoveBanner::onExit() {
    // The callbacks hold a bare pointer to this panel, so they must not outlive its time on stage.
    _listeners.removeAll();
    Sprite::onExit();
}

void MoveBanner::updateProgress() {
    if (User* record = GameContext::currentUser()) _progressBar->setPercent(record->getMoveRecoverPercent());
}

void MoveBanner::onMoveChanged() {
    User* record = GameContext::currentUser();
    if (_moveLabel && record) _moveLabel->countTo(0.2f, record->getMove());
}
