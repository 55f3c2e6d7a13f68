/*
 * Asks fontconfig which available family stands in for a requested one, and can add a
 * configuration file to the current configuration.
 */
#include "platform/linux/FontFamilies.h"

#include <fontconfig/fontconfig.h>

namespace ge {

bool addFontConfigFile(const std::string& path) {
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return false;
    return FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) == FcTrue;
}

std::string matchedFontFamily(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before the match: they add the configured aliases and the
    // defaults that FcFontMatch works with.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string answer;
    FcChar8* name = nullptr;
    // The name belongs to match, so it is copied before match is destroyed; without a match the
    // answer stays empty.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) answer = reinterpret_cast<const char*>(name);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return answer;
}

}  // namespace ge
