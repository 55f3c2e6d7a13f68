#pragma once
// The game's table of localized texts: one object for the whole run, filled
// on first use from the string table of the player's language
// ("localizable_<language>", a JSON object of keys and texts, found through
// the file layer) or, failing that, from "localizable".
#include <string>

#include "base/Value.h"

namespace ge {

class Localization {
public:
    // The one table; the first call reads it.
    static Localization* getInstance();
    // Forgets the table; the next getInstance reads it again.
    static void destroyInstance();

    Localization() = default;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The language from LocalizationHelper, then load. Always true.
    virtual bool init();
    // Reads the table of the current language. A missing, empty or damaged
    // file (logged when damaged) gives way to "localizable"; when that fails
    // too the table is empty. Texts are made valid UTF-8 (each invalid byte
    // becomes U+FFFD).
    void load();

    // The text under the key (a number or boolean as its text); the key
    // itself when the table has none.
    std::string getString(const std::string& key) const;
    // Whether the table holds a text under the key.
    bool hasString(const std::string& key) const { return _table.count(key) != 0; }

    const std::string& getLanguage() const { return _language; }

private:
    std::string _language;
    ValueMap _table;
};

}  // namespace ge
