/*
 * Animates a status text on a scheduler timer: setText stores the base text and starts or stops
 * the timer, and each tick rewrites the label from that base.
 */
#include "panels/LoadingLabel.h"

#include "base/Scheduler.h"
#include "common/Localization.h"
#include "panels/BaseBanner.h"
#include "panels/TTFLabel.h"

LoadingLabel* LoadingLabel::create(int fontSize) {
    const std::string font = ge::Localization::getInstance()->getString("font_name");
    return createTTFLabel<LoadingLabel>(font, static_cast<float>(scaledFontSize(fontSize)), true);
}

void LoadingLabel::setText(const std::string& text, bool animate) {
    _dots = 0;
    _baseText = text;
    setString(text);
    if (animate) {
        getScheduler()->schedule([this](float dt) { update(dt); }, this, TICK, false, TIMER_KEY);
    } else {
        getScheduler()->unschedule(TIMER_KEY, this);
    }
}

void LoadingLabel::update(float) {
    // Runs 1, 2, 3, 0. Starting from the base text each time keeps dots from piling up.
    _dots = (_dots + 1) % 4;
    setString(_baseText + std::string(static_cast<size_t>(_dots), '.'));
}

void LoadingLabel::onExit() {
    getScheduler()->unschedule(TIMER_KEY, this);
    Label::onExit();
}
