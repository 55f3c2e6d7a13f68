#pragma once
// The armature file's tree of keys and values, as its JSON form holds it; the
// binary form stores the same tree.
#include <rapidjson/document.h>

#include <string>

#include "armature_gen/ArmatureDescription.h"

namespace armature_gen {

void buildTree(const Description& description, rapidjson::Document& document);
std::string jsonText(const rapidjson::Value& tree);

}  // namespace armature_gen
