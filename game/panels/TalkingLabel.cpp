#include "panels/TalkingLabel.h"

#include <algorithm>

#include "base/Scheduler.h"
#include "panels/TTFLabel.h"

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t utf8CharacterEnd(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    size_t end = at + 1;
    while (end < text.size() && isContinuation(static_cast<unsigned char>(text[end]))) ++end;
    return end;
}

TalkingLabel* TalkingLabel::create(const std::string& fontFile, const ge::Size& dimensions, float fontSize) {
    TalkingLabel* label = createTTFLabel<TalkingLabel>(fontFile, fontSize, false);
    if (label) label->setDimensions(static_cast<unsigned>(dimensions.width), static_cast<unsigned>(dimensions.height));
    return label;
}

void TalkingLabel::talk(const std::string& text, float duration) {
    _fullText = text;
    _shownText.clear();
    _shownBytes = 0;
    // The ticks in the duration: computed in double precision, used as float.
    const float step = static_cast<float>(text.size()) / static_cast<float>(duration / 0.05);
    if (!(step >= 1.0f)) {
        _stepBytes = 0;  // a tick still shows one more character
    } else if (step >= static_cast<float>(text.size())) {
        _stepBytes = text.size();
    } else {
        _stepBytes = static_cast<size_t>(step);
    }
    if (_talking) return;
    _talking = true;
    getScheduler()->schedule([this](float dt) { tick(dt); }, this, TICK, false, TIMER_KEY);
}

void TalkingLabel::tick(float) {
    // At least one byte, and on to the end of the character it lands in.
    const size_t wanted = _shownBytes + std::max<size_t>(_stepBytes, 1);
    _shownBytes = wanted >= _fullText.size() ? _fullText.size() : utf8CharacterEnd(_fullText, wanted - 1);
    _shownText = _fullText.substr(0, _shownBytes);
    setString(_shownText);
    if (_shownBytes >= _fullText.size()) finish();
}

bool TalkingLabel::skip() {
    if (!_talking) return false;
    _shownBytes = _fullText.size();
    _shownText = _fullText;
    setString(_shownText);
    finish();
    return true;
}

void TalkingLabel::finish() {
    _talking = false;
    getScheduler()->unschedule(TIMER_KEY, this);
    if (_finishCallback) {
        // Copied: the callback may set another one.
        const std::function<void()> callback = _finishCallback;
        callback();
    }
}
