#pragma once
// The platform side of the string table: the player's language, from the
// preferred languages of the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
#include <string>

class LocalizationHelper {
public:
    static LocalizationHelper* getInstance();

    // The language part of the first preferred language, lower case ("zh" of
    // "zh_CN.UTF-8"); "en" when none is set.
    std::string getCurrentLanguage() const;
};
