/*
 * Collects the user's locale names from the environment, drops those whose language part is empty,
 * "c" or "posix", and cuts the first one left down to a language code.
 */
#include "platform/linux/desktop/LinuxLocale.h"

#include <cctype>
#include <cstdlib>

namespace ge {

namespace {

bool namesALanguage(const std::string& locale) {
    const std::string language = languageOfLocale(locale);
    return !language.empty() && language != "c" && language != "posix";
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> result;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string all = list;
        size_t start = 0;
        // For "sv:de" the entries start at 0 and 3, and start then reaches 6, past the size of 5,
        // which ends the loop; empty entries are dropped by namesALanguage.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            const std::string entry = all.substr(start, end - start);
            if (namesALanguage(entry)) result.push_back(entry);
            start = end + 1;
        }
    }
    if (!result.empty()) return result;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            if (namesALanguage(value)) result.push_back(value);
            // The first variable that is set decides, even when it names no language: LC_ALL=C
            // gives an empty list although LANG is sv_SE.
            break;
        }
    }
    return result;
}

std::string languageOfLocale(const std::string& locale) {
    std::string language;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

std::string firstLanguageCode() {
    const std::vector<std::string> languages = preferredLanguages();
    return languages.empty() ? "en" : languageOfLocale(languages.front());
}

}  // namespace ge
