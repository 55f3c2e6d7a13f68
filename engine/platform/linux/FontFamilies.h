#pragma once
// The fontconfig side of system-font text: the game's aliases of the font
// names it asks for, and which family a name finally resolves to.
#include <string>

namespace ge {

// Adds the rules of a fontconfig file (such as family aliases) to the
// configuration that system-font text uses; takes effect for text laid out
// afterwards. False when the file cannot be read or parsed.
bool addFontConfigFile(const std::string& path);

// The family of the installed font that fontconfig picks for a family name,
// aliases applied; empty when it picks none.
std::string matchedFontFamily(const std::string& family);

}  // namespace ge
