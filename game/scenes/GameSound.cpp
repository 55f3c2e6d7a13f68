/*
 * Hands the file to the shared audio engine, fixing all but looping.
 */
#include "scenes/GameSound.h"

#include "audio/SimpleAudioEngine.h"

std::uint32_t playGameEffect(const char* file, bool loop) {
    return audio::SimpleAudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}
