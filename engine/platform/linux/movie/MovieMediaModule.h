#pragma once
// Finds and loads the movie module, the shared module that decodes movies
// with the media libraries (MovieMedia.h): the game starts without those
// libraries and loads them with the first movie.
#include <string>
#include <vector>

#include "platform/linux/movie/MovieMedia.h"

namespace ge {

// The module's file name.
extern const char* const kMovieModuleFile;

// Loads the module from the first of `folders` that has one that loads, and
// returns its factory; null when none does, with `error` naming the module
// and why each folder failed. A loaded module stays for the process's life.
MovieMediaFactory loadMovieModule(const std::vector<std::string>& folders, std::string& error);

// The process's module, loaded on the first call (thread-safe): from the
// folder of the running executable, else from the folder the build put it
// in. Null with `error` when it cannot be loaded (every call says so).
MovieMediaFactory movieModule(std::string& error);

}  // namespace ge
