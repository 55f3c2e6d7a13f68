#pragma once
// The game's sound effects: played once by file name at pitch 1, pan 0 and
// gain 1 through the audio facade.
#include <cstdint>

#include "ui/Widget.h"

// The sound id of the effect (see audio::SimpleAudioEngine::playEffect).
std::uint32_t playGameEffect(const char* file, bool loop = false);

// A game button's touch: the click "button_0.mp3" when it begins; true when
// it ends on the button, that is when the button acts.
bool buttonTouchEnded(ge::ui::Widget::TouchEventType type);
