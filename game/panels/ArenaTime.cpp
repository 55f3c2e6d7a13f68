/*
 * Turns the cached end of the round into a ticking text and, once it has run out, into spaced
 * requests for fresh data. A countdown copies the end from the current server in init and again on
 * leaderboard events; tick compares that copy with the game clock, refreshes the label and counts
 * the ticks at zero. At the threshold requestOrWait consults a pacing record shared by the
 * countdowns. Timer and listener exist only between onEnter and onExit.
 */
#include "panels/ArenaTime.h"

#include <cmath>

#include "director/Director.h"
#include "base/Scheduler.h"
#include "common/FrameNodes.h"
#include "common/Localization.h"
#include "common/LocalizedFormat.h"
#include "model/GameContext.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "services/NativeIOS.h"
#include "services/Server.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"

namespace {

// When the countdowns last asked the server, by the game clock.
struct RequestPacing {
    bool any = false;
    double last = 0;
};
// Kept outside the countdowns so that it outlives them: one built a moment after a request still
// sees when that request went out.
RequestPacing pacing;

// Reads 0 without a context or its clock service, so a positive end time then counts as still
// ahead and no request is made.
double clockNow() {
    GameContext* context = GameContext::getInstance();
    return context && context->getNativeIOS() ? context->getNativeIOS()->getCurrentTime() : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// ArenaTime

ArenaTime* ArenaTime::create(int fontSize) {
    auto* time = new ArenaTime();
    time->init(fontSize);
    time->autorelease();
    return time;
}

bool ArenaTime::init(int fontSize) {
    Node::init();
    _zeroTicks = 0;
    _label = localizedLabel("", fontSize);
    if (_label) {
        _label->setColor(ge::Color3B::WHITE);
        _label->setPosition(0, 0);
        addChild(_label);
    }
    Server* s = GameContext::currentServer();
    _endTime = s ? s->getEndTime() : 0;
    // Fills the label at once instead of after the first scheduled second. An end already passed
    // makes this the first tick at zero.
    tick();
    return true;
}

void ArenaTime::onEnter() {
    Node::onEnter();
    // Only the end is replaced here; the label follows on the next tick.
    _listeners.addCustom(Server::EVENT_REALTIME_LEADERBOARD_LOADED, [this] {
        Server* s = GameContext::currentServer();
        _endTime = s ? s->getEndTime() : 0;
    });
    getScheduler()->schedule([this](float dt) { tick(dt); }, this, 1.0f, false, TIMER_KEY);
}

void ArenaTime::onExit() {
    // Both callbacks capture this, so they are dropped on leaving the stage and registered anew by
    // onEnter.
    getScheduler()->unschedule(TIMER_KEY, this);
    _listeners.removeAll();
    Node::onExit();
}

int ArenaTime::remainingSeconds(int64_t endTime, double now) {
    // NaN and infinity have no integer value to convert to, so such a clock counts as time up.
    if (!std::isfinite(now)) return 0;
    const int64_t left = endTime - static_cast<int64_t>(now);
    if (left <= 0) return 0;
    return left > MAX_REMAINING ? MAX_REMAINING : static_cast<int>(left);
}

std::string ArenaTime::countdownText(const std::string& format, int seconds) {
    // 93784 seconds give 1, 2, 3 and 4: one day, two hours, three minutes, four seconds.
    return formatLocalized(format, {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60});
}

void ArenaTime::resetRequestPacing() { pacing = RequestPacing(); }

void ArenaTime::tick(float) {
    const double now = clockNow();
    _remaining = remainingSeconds(_endTime, now);
    updateDisplay();
    if (_remaining > 0) return;
    if (++_zeroTicks >= FIRST_REQUEST_TICKS) requestOrWait(now);
}

void ArenaTime::requestOrWait(double now) {
    const double since = now - pacing.last;
    // A clock set back counts as a long wait.
    if (pacing.any && since >= 0 && since < REQUEST_INTERVAL_TICKS) {
        // Rounded up so the wait is never too short. With 12.5 s since the last pair, 17.5 s
        // remain, so the counter becomes 10 - 18 = -8 and reaches 10 again after 18 ticks.
        _zeroTicks = FIRST_REQUEST_TICKS - static_cast<int>(std::ceil(REQUEST_INTERVAL_TICKS - since));
        return;
    }
    // Noted before the requests go out, so that a countdown created by an event they cause already
    // finds this pair. The turn is used up even without a server.
    pacing.any = true;
    pacing.last = now;
    // 10 - 30 = -20, which puts the next turn 30 ticks away.
    _zeroTicks = FIRST_REQUEST_TICKS - REQUEST_INTERVAL_TICKS;
    if (Server* s = GameContext::currentServer()) {
        s->requestRealtimeLeaderboard();
        s->requestUserData();
    }
}

void ArenaTime::updateDisplay() {
    if (_label) _label->setString(countdownText(ge::Localization::getInstance()->getString("time_format"), _remaining));
}

// ---------------------------------------------------------------------------
// ArenaTimeBanner

ArenaTimeBanner* ArenaTimeBanner::create() {
    if (!hasFrame("arena_tv_show.png")) return nullptr;
    auto* banner = new ArenaTimeBanner();
    return ge::ui::autoreleasedOrNull(banner, banner->init());
}

bool ArenaTimeBanner::init() {
    if (!initWithSpriteFrameName("arena_tv_show.png")) return false;
    _tip = localizedLabel("", 40);
    if (_tip) {
        _tip->setPosition(128, 90);
        addChild(_tip);
    }
    _time = ArenaTime::create(35);
    _time->setPosition(128, 50);
    addChild(_time);
    updateTip();
    return true;
}

void ArenaTimeBanner::onEnter() {
    Sprite::onEnter();
    _listeners.addCustom(Server::EVENT_REALTIME_LEADERBOARD_LOADED, [this] { updateTip(); });
}

void ArenaTimeBanner::onExit() {
    _listeners.removeAll();
    Sprite::onExit();
}

void ArenaTimeBanner::updateTip() {
    Server* s = GameContext::currentServer();
    if (_tip && s && s->hasAthletics()) _tip->setString(ge::Localization::getInstance()->getString("lb_tv_end_time_tip"));
}
