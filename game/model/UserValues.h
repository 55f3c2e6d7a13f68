#pragma once
// Reading and writing the player record's fields (internal to User).
#include <string>

#include "base/Value.h"

namespace user_values {

// The value under the key, or the shared NONE value when there is none.
inline const ge::Value& field(const ge::ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? ge::Value::Null : found->second;
}

// Counts are kept as decimal strings so that they read back exactly.
inline ge::Value decimal(long long count) { return ge::Value(std::to_string(count)); }

}  // namespace user_values
