#include "panels/ArenaText.h"

#include <cstdlib>

#include "base/Base64.h"

std::string decodeBase64String(const std::string& text) {
    unsigned char* bytes = nullptr;
    const unsigned int length =
        ge::base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &bytes);
    std::string decoded;
    if (bytes) decoded.assign(reinterpret_cast<const char*>(bytes), length);
    free(bytes);
    return decoded;
}

std::string shortenName(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    // Back from the cut over continuation bytes to the start of the character
    // the cut falls into, which is then left out whole.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end) + "...";
}

const ge::Value& mapValue(const ge::ValueMap& record, const char* key) {
    auto found = record.find(key);
    return found == record.end() ? ge::Value::Null : found->second;
}
