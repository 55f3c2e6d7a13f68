/*
 * Plays effects through the audio engine and boils a widget's touch events down to a click sound
 * and a yes or no.
 */
#include "common/GameSound.h"

#include "audio/SimpleAudioEngine.h"

std::uint32_t playGameEffect(const char* file, bool loop) {
    return audio::SimpleAudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

// A type other than BEGAN or ENDED gives false and no sound.
bool buttonTouchEnded(ge::ui::Widget::TouchEventType type) {
    if (type == ge::ui::Widget::TouchEventType::BEGAN) playGameEffect("button_0.mp3");
    return type == ge::ui::Widget::TouchEventType::ENDED;
}
