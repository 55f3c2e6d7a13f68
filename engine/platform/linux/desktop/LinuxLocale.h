#pragma once
// The user's preferred languages, from the environment as gettext reads it:
// LANGUAGE (a colon-separated list), else LC_ALL, LC_MESSAGES, LANG.
#include <string>
#include <vector>

namespace ge {

// Locale identifiers in order of preference ("pt_BR.UTF-8", "sv"); the
// C and POSIX locales, which name no language, are left out.
std::vector<std::string> preferredLanguages();

// The language part of a locale identifier, lower case: "pt" of "pt_BR.UTF-8",
// "zh" of "zh-Hans".
std::string languageOfLocale(const std::string& locale);

// The language part of the first preferred language; "en" without one.
std::string firstLanguageCode();

}  // namespace ge
