#pragma once
// Where the game's files live on Linux: the resource folder that plays the
// application bundle, and the per-user data directory.
#include <string>

namespace ge {

// $GE_RESOURCE_DIR when set, else the resources of the running executable
// (resourceDirectoryOf); absolute and ending with "/".
std::string defaultResourceDirectory();

// The resources of a game whose executable lies in `executableDir` (ending
// with "/"): the folder "resources" beside it where there is one, as in a
// build tree; else, for an executable installed in
// <prefix>/lib/games/quorvel-varn/, <prefix>/share/games/quorvel-varn/resources/.
std::string resourceDirectoryOf(const std::string& executableDir);

// The game's folder in the user's data home ($XDG_DATA_HOME, else
// ~/.local/share), created with mode 0700 when missing; ends with "/".
std::string userDataDirectory();

// The folder of the running executable (the working directory when it
// cannot be read), ending with "/".
std::string executableDirectory();

// `path` made absolute against the working directory, ending with "/".
std::string absoluteDirectory(const std::string& path);

}  // namespace ge
