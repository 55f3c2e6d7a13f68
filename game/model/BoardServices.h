#pragma once
// What a board uses of the game around it: the player record whose moves a
// walk spends, the store of the game in progress, and the removal of the old
// picture of a full board. The screen that makes a board hands them in. A
// board without them takes no touch until it is full and saves nothing.
#include <string>

class GameSave;
class User;

class BoardServices {
public:
    virtual ~BoardServices() = default;

    // Null when there is no player record.
    virtual User* getUser() = 0;
    // Null when there is no store.
    virtual GameSave* getGameSave() = 0;
    virtual void removeFile(const std::string& path) = 0;
};
