#pragma once
// Writes a description in the XML armature form (version 2.0 attribute
// names). That form keeps less than the JSON and binary forms: bones carry no
// rest transform or colour, sprite displays no skin, there are no particle
// displays, movements have no speed scale, key frames no easing parameters
// and only four blend kinds, and an easing of 2 reads as 3. Key frames are
// stored relative to the armature and come back relative to the parent
// bone's key frame, so child bones' skews come back within (-pi/2, 3pi/2] and
// (-pi, pi] and their scales positive.
#include <string>
#include <vector>

#include "armature_gen/ArmatureDescription.h"

namespace armature_gen {

// The XML text; `notes` lists what the description holds that the XML form
// cannot carry.
std::string xmlText(const Description& description, std::vector<std::string>& notes);

}  // namespace armature_gen
