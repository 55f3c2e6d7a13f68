#pragma once
// Every sound file the game plays, with the recipe that makes it.
#include <string>
#include <vector>

#include "sounds/Synth.h"

namespace synth {

struct Sound {
    std::string file;  // "button_0.mp3"
    int channels;      // 1 for effects, 2 for the music
    Samples samples;
};

// The 39 sounds in a fixed order: the effects, the looping sea, the music.
std::vector<std::string> soundFiles();
// The sound of one file name; channels 0 when the name is unknown.
Sound makeSound(const std::string& file);

}  // namespace synth
