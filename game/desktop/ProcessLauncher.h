#pragma once
// Starts a program without a shell and without waiting for it: the arguments
// go to exec one by one, so nothing in them is ever interpreted.
#include <string>
#include <vector>

// argv[0] is looked up in PATH. True once the program has started; false
// (logged) when it could not be started. The program is detached: it is not
// the game's child and never becomes a zombie.
bool launchDetached(const std::vector<std::string>& argv);
