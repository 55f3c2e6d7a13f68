#pragma once
// Texts and records of the arena's cards and television: player names cut to
// a width in bytes, picture addresses stored as Base64, and members of the
// server's records.
#include <string>

#include "base/Value.h"

// The standard Base64 decoding of the text; empty when it does not decode.
std::string decodeBase64String(const std::string& text);

// The name whole when it has at most maxBytes bytes; otherwise its first
// maxBytes bytes, shortened to the last complete UTF-8 character, followed by
// "...".
std::string shortenName(const std::string& name, size_t maxBytes);

// The member of the record, or the null value when it has none (which reads
// as 0, false, "" or an empty map).
const ge::Value& mapValue(const ge::ValueMap& record, const char* key);
