#pragma once
// The game in progress in its save file, "_vARNgaME.dat" in the writable
// directory (scrambled JSON, see LocalDataPort), and the notice that asks
// every board on the screen to save itself.
//
// The file's object: "state" (the board's state), "piece_levels" (one entry a
// cell in tag order: null, -level for a bubble, +level), "selected_index",
// "generated_indexes", "total_score", "best_fruit", and "removed_this_turn"
// (missing in older files: 0).
#include <string>

#include "base/Value.h"

class Board;

class GameSave {
public:
    // Posted by noticeSave; boards on the screen save themselves.
    static constexpr const char* EVENT_NOTICE_SAVE_GAME = "event_game_notice_save_game";

    // The saved game; an empty map when there is none. A file that cannot
    // be read (and has no readable kept copy) is moved aside.
    ge::ValueMap load();
    // Writes the board's game; false (logged) when nothing was written.
    bool save(const Board* board);
    // Asks every board on the screen to save.
    void noticeSave();
    // Moves the game file aside: its content cannot be restored.
    void setAsideDamaged();

    // The file's full path.
    static std::string path();
};
