#pragma once
// The game's sound effects: played once by file name at pitch 1, pan 0 and
// gain 1 through the audio facade.
#include <cstdint>

// The sound id of the effect (see audio::SimpleAudioEngine::playEffect).
std::uint32_t playGameEffect(const char* file, bool loop = false);
