#pragma once
// XML property lists to and from values. A string becomes STRING, an integer
// INTEGER (wider ones truncated to 32 bits), a real DOUBLE, true and false
// BOOLEAN, an array VECTOR and a dictionary MAP; dates, data and anything else
// are skipped one by one. Binary property lists are not read.
#include <cstddef>
#include <string>

#include "base/Value.h"

namespace ge {

// The deepest nesting of arrays and dictionaries that is written: a little
// less than the XML parser accepts, so that whatever is written reads back.
constexpr int kPropertyListMaxNesting = 90;

// Parses the property list in `bytes` into `root` (MAP or VECTOR for a
// dictionary or array at the top). False when the bytes are not a readable
// property list, or its top level is neither.
bool readPropertyList(const char* bytes, size_t size, Value& root);

// The XML text of a property list whose top level is `dict`. Values that a
// property list cannot hold (NONE, BYTE, INT_KEY_MAP) are left out with their
// keys; FLOAT becomes a real. False when the nesting is deeper than
// kPropertyListMaxNesting.
bool writePropertyList(const ValueMap& dict, std::string& text);

}  // namespace ge
