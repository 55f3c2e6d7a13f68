/*
 * Loads one JSON table of texts for the player's language and answers lookups from it. The first
 * getInstance runs init, which fetches the language and calls load; load tries that language's
 * table, then the general one, and repairs the string values before getString reads them.
 * destroyInstance empties the same object without deleting it, so pointers taken earlier stay
 * valid but find no texts until getInstance fills it again.
 */
#include "common/Localization.h"

#include "base/Log.h"
#include "common/JsonConverter.h"
#include "common/LocalizationHelper.h"
#include "files/FileUtils.h"

namespace ge {

namespace {

const char* const kFallback = "localizable";

Localization s_localization;
bool s_initialised = false;

// Length of the well-formed UTF-8 sequence at `s[i]`, 0 when there is none.
size_t sequenceLength(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII; like stray continuation bytes
    // they match no branch and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before its later bytes are read.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string validUTF8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            // Only one byte is skipped, so a good character after a broken one survives: E2 82 41
            // becomes two U+FFFD and "A".
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// The table in `name`; false when the file is missing, empty or damaged.
bool readTable(const std::string& name, ValueMap& table) {
    const std::string text = FileUtils::getInstance()->getStringFromFile(name);
    if (text.empty()) return false;
    if (JsonConverter::getInstance()->parseValueMap(text.c_str(), text.size(), table)) return true;
    log("Localization: the string table \"%s\" is not a JSON object", name.c_str());
    return false;
}

}  // namespace

Localization* Localization::getInstance() {
    if (!s_initialised) {
        s_initialised = true;
        s_localization.init();
    }
    return &s_localization;
}

void Localization::destroyInstance() {
    s_localization._table.clear();
    s_localization._language.clear();
    s_initialised = false;
}

bool Localization::init() {
    _language = LocalizationHelper::getInstance()->getCurrentLanguage();
    load();
    return true;
}

void Localization::load() {
    const std::string name = std::string(kFallback) + "_" + _language;
    if (!readTable(name, _table) && !readTable(kFallback, _table)) {
        log("Localization: no string table for \"%s\"; texts show their keys", _language.c_str());
        // A missing file leaves the table as it was, so without this a repeated load would keep
        // the previous texts.
        _table.clear();
    }
    for (auto& entry : _table) {
        if (entry.second.getType() == Value::Type::STRING) entry.second = Value(validUTF8(entry.second.asString()));
    }
}

std::string Localization::getString(const std::string& key) const {
    auto it = _table.find(key);
    return it == _table.end() ? key : it->second.asString();
}

}  // namespace ge
