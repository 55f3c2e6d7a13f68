/*
 * Holds the frame counts and speeds that Piece looks up by action name when it builds an
 * animation.
 */
#include "model/PieceAnimations.h"

const std::map<std::string, PieceFrameCounts> PIECE_ANIMATION_FRAMES = {
    {"bury", {6, 6, 6, 6, 6, 6, 6, 6, 6, 0, 6}},
    {"move", {4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4}},
    {"remove", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {"sellcute", {8, 6, 8, 6, 6, 6, 7, 6, 6, 7, 7}},
    {"show", {11, 11, 11, 9, 9, 9, 12, 12, 12, 0, 12}},
    {"sitdown", {4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4}},
    {"standup", {11, 7, 7, 7, 7, 6, 6, 6, 7, 9, 6}},
    {"upgrade", {0, 14, 14, 14, 14, 14, 14, 14, 14, 14, 0}},
};

// Together with the counts this fixes the length: "standup" at level 10 has 9 frames at 12 a
// second, 0.75 s.
const std::map<std::string, int> PIECE_ANIMATION_FPS = {
    {"bury", 8},    {"move", 18},    {"remove", 18}, {"sellcute", 10}, {"show", 18},
    {"sitdown", 12}, {"standup", 12}, {"upgrade", 18}, {"select", 8},
};
