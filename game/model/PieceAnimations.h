#pragma once
// The frame animations of the pieces: for each action, how many frames each
// level has (index = level - 1; 0 means the level has no such animation) and
// how many frames a second it plays. Frames are named "p_<level>_<action>_
// <nnnn>.png" from 0001.
#include <array>
#include <map>
#include <string>

using PieceFrameCounts = std::array<int, 11>;

extern const std::map<std::string, PieceFrameCounts> PIECE_ANIMATION_FRAMES;
extern const std::map<std::string, int> PIECE_ANIMATION_FPS;
