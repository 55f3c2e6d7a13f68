#pragma once
// The tutorial's script, "guide_config.json": a JSON object of three lists.
//   "first_fruit": {"level", "r", "c"} the opening pieces, standing idle;
//   "next_fruit":  one list a generation step of {"level", "r", "c"}, the
//                  pieces that come in bubbles in that step;
//   "touchable":   {"r", "c", "sec"} one a step: the cell the player must tap
//                  (-1, -1 for none) and the step's text, "guide_des_<sec>"
//                  of the string table.
// A missing list is empty.
#include <string>

#include "base/Value.h"

struct GuideScript {
    static constexpr const char* FILE_NAME = "guide_config.json";
    static constexpr const char* TEXT_KEY_PREFIX = "guide_des_";

    ge::ValueVector firstFruit;
    ge::ValueVector nextFruit;
    ge::ValueVector touchable;

    // The three lists of the map; false when a member is there but is not a
    // list.
    bool read(const ge::ValueMap& map);

    // Whether the script can be played on a board of rows x cols. Every
    // piece names a cell of the board and a level of 1 to 11 (1 to 9 or 11
    // in a bubble, 10 has no bubble), opening pieces stand on different
    // cells; every step names a cell of the board or, as the last step only,
    // none; its text is in the string table. Otherwise false, with what is
    // wrong in `problem`.
    bool check(int rows, int cols, std::string* problem) const;

    // The string-table key of a step's text.
    static std::string textKey(const ge::Value& step);
};
