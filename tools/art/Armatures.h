#pragma once
// The game's armatures as descriptions for the armature file generator
// (tools/armature_gen): bones over the skin frames of the sheets this tool
// draws, and one looping movement each.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace art {

// Frame name to its size in pixels, for every frame the run drew.
using FrameSizes = std::map<std::string, std::pair<int, int>>;

struct ArmatureText {
    std::string name;  // the armature, and its file "<name>.ExportJson"
    std::string json;  // the description
};

// The 23 armature descriptions in the order the game loads them.
std::vector<ArmatureText> armatureDescriptions(const FrameSizes& sizes);
// The sheets whose frames the armatures show.
std::vector<std::string> armatureSheets();

}  // namespace art
