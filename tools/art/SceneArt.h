#pragma once
// The single pictures of the bundle: full-screen backgrounds, confetti
// textures, the launch picture and the screen-corner overlay.
#include <string>

#include "Canvas.h"

namespace art {

Picture gameBackground();
Picture tutorialBackground();
Picture menuBackground();
Picture creditBackground();
Picture arenaBackground();
Picture loadingBackground();
Picture ribbon(int i);
Picture launchPicture();
Picture cornerPicture();
// The game's title, as the menu and the launch picture show it.
Picture titleWord(const std::string& word, double size, const Colour& top, const Colour& bottom);

}  // namespace art
