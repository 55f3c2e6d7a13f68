#pragma once
// Everything the picture generator makes: the sprite sheets and the single
// pictures of the game's bundle, each made by one function.
#include <functional>
#include <string>
#include <vector>

#include "Sheet.h"

namespace art {

struct SheetJob {
    std::string name;                 // "<name>.plist" and "<name>.pvr.gez"
    std::function<Sheet()> make;
};

struct ImageJob {
    std::string file;                 // a PNG file name
    std::function<Picture()> make;
};

const std::vector<SheetJob>& sheetJobs();
const std::vector<ImageJob>& imageJobs();

}  // namespace art
