/*
 * Parses bitmap-font descriptions into glyph, kerning and metric tables and keeps the results by
 * file name. The create path looks in the cache, then reads the file and hands its bytes to
 * parseConfigData, which picks the text or the binary parser. Both parsers feed addFontDef and
 * addKerning, so the rules for duplicates and key packing are the same for either form. Each parse
 * returns a newly allocated set of character ids, which createWithData stores in the configuration
 * as its owner.
 */
#include "text/BMFontConfiguration.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Data.h"
#include "base/Log.h"
#include "base/Map.h"
#include "files/FileUtils.h"

namespace ge {

namespace {

// Letters are 16-bit code units: larger ids have no place in an atlas.
constexpr uint32_t kMaxCharID = 0xFFFF;

// The text after key up to the next space, or null when the line lacks the key.
const char* valueOf(const std::string& line, const char* key, std::string& out) {
    // A plain substring search that takes the first match. Keys are passed with their "=", which
    // keeps "x=" from matching inside "xoffset=".
    const size_t at = line.find(key);
    if (at == std::string::npos) return nullptr;
    const size_t start = at + std::strlen(key);
    const size_t end = line.find(' ', start);
    // With the key "lineHeight=", the line "common lineHeight=32 base=26" yields "32". The
    // returned pointer refers to out's own storage and is good only while out is unchanged.
    out = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return out.c_str();
}

// Leaves out untouched when the key is missing, which lets callers tell absence from zero. A value
// that does not begin with a number still counts as present and reads as 0.
bool readLong(const std::string& line, const char* key, long& out) {
    std::string text;
    if (!valueOf(line, key, text)) return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// A missing key reads as 0.
long longOr0(const std::string& line, const char* key) {
    long value = 0;
    readLong(line, key, value);
    return value;
}

// A missing key, or a value that is no finite number, reads as 0.
float floatOr0(const std::string& line, const char* key) {
    std::string text;
    const float value = valueOf(line, key, text) ? std::strtof(text.c_str(), nullptr) : 0.0f;
    // strtof accepts words such as "inf" and "nan" and overflows to infinity, so the result is
    // checked before it can reach a glyph rectangle.
    return std::isfinite(value) ? value : 0.0f;
}

bool startsWith(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

// The lower byte comes first: bytes 0x34 0x12 give 0x1234. Reading byte by byte also avoids any
// need for alignment.
uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Reuses the same two bytes as a signed value, so 0xFF 0xFF becomes -1.
int16_t i16At(const unsigned char* p) { return static_cast<int16_t>(u16At(p)); }
uint32_t u32At(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
    // would overflow when moved up by 24 bits.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Returns a reference to the static pointer itself, so create and purgeCache can replace what it
// points at.
Map<std::string, BMFontConfiguration*>*& configurationCache() {
    static Map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

}  // namespace

BMFontConfiguration::~BMFontConfiguration() { delete _characterSet; }

BMFontConfiguration* BMFontConfiguration::createFromFile(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const Data data = files->getDataFromFile(files->fullPathForFilename(fntFile));
    // Page names are resolved against fntFile as the caller gave it, not against the full path
    // used for reading.
    return createWithData(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithData(const unsigned char* bytes, size_t size,
                                                         const std::string& fntFile) {
    auto* config = new BMFontConfiguration();
    config->_characterSet = config->parseConfigData(bytes, size, fntFile);
    // A null set means there were no bytes, or a text that begins with NUL. Content with no
    // recognised line or block still gives a configuration, with an empty set.
    if (!config->_characterSet) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

const BMFontDef* BMFontConfiguration::findFontDef(uint32_t charID) const {
    auto it = _fontDefIndex.find(charID);
    // The pointer refers into the _fontDefs vector, so parsing more glyphs into this object may
    // invalidate it.
    return it == _fontDefIndex.end() ? nullptr : &_fontDefs[it->second];
}

int BMFontConfiguration::getKerningAmount(uint32_t first, uint32_t second) const {
    // Both characters share one 32-bit key, the first in the upper half: 65 and 86 give
    // 0x00410056. The mask keeps the second from spilling into the first, and only the low 16 bits
    // of each take part. addKerning must build the key in the same way.
    auto it = _kerning.find((first << 16) | (second & 0xFFFF));
    return it == _kerning.end() ? 0 : it->second;
}

void BMFontConfiguration::addFontDef(const BMFontDef& def, std::set<unsigned int>& charSet) {
    if (def.charID > kMaxCharID) {
        log("BMFontConfiguration: the character id %u is beyond 16 bits; ignored", def.charID);
        return;
    }
    auto it = _fontDefIndex.find(def.charID);
    if (it != _fontDefIndex.end()) {
        // A repeated id overwrites the earlier glyph in place, so its index and its position in
        // reading order stay the same.
        _fontDefs[it->second] = def;
    } else {
        // The size is taken before the push, which makes it the index of the new glyph: 0 for the
        // first.
        _fontDefIndex[def.charID] = _fontDefs.size();
        _fontDefs.push_back(def);
    }
    charSet.insert(def.charID);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int amount) {
    _kerning[(first << 16) | (second & 0xFFFF)] = amount;
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    FileUtils* files = FileUtils::getInstance();
    const Data data = files->getDataFromFile(files->fullPathForFilename(controlFile));
    // The set is returned without being stored in _characterSet, so whoever calls the parse
    // functions directly has to delete it. Glyphs and kerning are added to what this object
    // already holds.
    return parseConfigData(data.getBytes(), static_cast<size_t>(data.getSize()), controlFile);
}

std::set<unsigned int>* BMFontConfiguration::parseConfigData(const unsigned char* bytes, size_t size,
                                                             const std::string& controlFile) {
    if (!bytes || size == 0) return nullptr;
    // The length test comes first so that a file of one or two bytes is not read past its end.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0) return parseBinaryConfigFile(bytes, size, controlFile);
    return parseTextConfigFile(reinterpret_cast<const char*>(bytes), size, controlFile);
}

// ---- text -------------------------------------------------------------------

std::set<unsigned int>* BMFontConfiguration::parseTextConfigFile(const char* text, size_t size,
                                                                 const std::string& controlFile) {
    // The text ends at its first NUL, as a C string would.
    const size_t length = strnlen(text, size);
    if (length == 0) return nullptr;
    auto* charSet = new std::set<unsigned int>();
    size_t start = 0;
    while (start < length) {
        const char* newline = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        // The last line may lack a newline and then runs to the end of the text. For "ab\ncd" the
        // lines end at 2 and 5, and start moves through 3 to 6, which stops the loop.
        const size_t end = newline ? static_cast<size_t>(newline - text) : length;
        parseTextLine(std::string(text + start, end - start), controlFile, *charSet);
        start = end + 1;
    }
    return charSet;
}

void BMFontConfiguration::parseTextLine(const std::string& line, const std::string& controlFile,
                                        std::set<unsigned int>& charSet) {
    // Lines are told apart by their tag and the start of their first key. "chars c" has to be
    // tested before "char", which is also a prefix of it.
    if (startsWith(line, "info face")) {
        std::string text;
        if (valueOf(line, "padding=", text)) {
            // The four numbers are in the order top, right, bottom, left, so "1,2,3,4" sets left
            // to 4. Sides missing from the text keep their previous values.
            std::sscanf(text.c_str(), "%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom,
                        &_padding.left);
        }
    } else if (startsWith(line, "common lineHeight")) {
        _commonHeight = static_cast<int>(longOr0(line, "lineHeight="));
    } else if (startsWith(line, "page id")) {
        // The name is cut out between its quotes and not through valueOf, which would stop at a
        // space inside the file name.
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) {
            _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(line.substr(open + 1, close - open - 1),
                                                                            controlFile);
        }
    } else if (startsWith(line, "chars c")) {
        // The glyph count: not needed.
    } else if (startsWith(line, "char")) {
        std::string id;
        // A glyph without an id names no character.
        if (!valueOf(line, "id=", id)) return;
        BMFontDef def;
        def.charID = static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
        def.rect.origin.x = floatOr0(line, "x=");
        def.rect.origin.y = floatOr0(line, "y=");
        def.rect.size.width = floatOr0(line, "width=");
        def.rect.size.height = floatOr0(line, "height=");
        def.xOffset = static_cast<int16_t>(longOr0(line, "xoffset="));
        def.yOffset = static_cast<int16_t>(longOr0(line, "yoffset="));
        def.xAdvance = static_cast<int16_t>(longOr0(line, "xadvance="));
        addFontDef(def, charSet);
    } else if (startsWith(line, "kerning first")) {
        long first = 0;
        long second = 0;
        // A pair without both characters is no pair.
        if (!readLong(line, "first=", first) || !readLong(line, "second=", second)) return;
        addKerning(static_cast<uint32_t>(first), static_cast<uint32_t>(second),
                   static_cast<int>(longOr0(line, "amount=")));
    }
}

// ---- binary -----------------------------------------------------------------

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& controlFile) {
    auto* charSet = new std::set<unsigned int>();
    // Skips the three signature bytes and the one after them. Data of four bytes or fewer leaves
    // nothing to read and gives an empty set.
    size_t remains = size > 4 ? size - 4 : 0;
    const unsigned char* p = data + (size > 4 ? 4 : size);
    while (remains >= 5) {
        // Each block starts with a type byte and a four-byte length, which does not count these
        // five bytes.
        const int type = p[0];
        const uint32_t blockSize = u32At(p + 1);
        p += 5;
        remains -= 5;
        // A length beyond the data ends the parse but keeps the earlier blocks. With 15 bytes in
        // total, 6 remain after the first block header, so a length of 6 is read and 7 stops here.
        if (blockSize > remains) break;
        parseBinaryBlock(type, p, blockSize, controlFile, *charSet);
        p += blockSize;
        remains -= blockSize;
    }
    return charSet;
}

void BMFontConfiguration::parseBinaryBlock(int type, const unsigned char* block, size_t size,
                                           const std::string& controlFile, std::set<unsigned int>& charSet) {
    switch (type) {
        case 1:  // info
            // The last byte used is at index 10, so a shorter block leaves the padding as it was.
            if (size >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2:  // common
            if (size >= 2) _commonHeight = u16At(block);
            break;
        case 3: {  // pages: the first name only
            // The search for the closing NUL is bounded by the block, so a name without one ends
            // with the block.
            const size_t length = strnlen(reinterpret_cast<const char*>(block), size);
            _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(
                std::string(reinterpret_cast<const char*>(block), length), controlFile);
            break;
        }
        case 4:  // chars
            // Records are 20 bytes long and a partial one at the end is ignored: a block of 50
            // bytes gives two glyphs.
            for (size_t i = 0; i + 20 <= size; i += 20) {
                const unsigned char* record = block + i;
                BMFontDef def;
                def.charID = u32At(record);
                def.rect = Rect(u16At(record + 4), u16At(record + 6), u16At(record + 8), u16At(record + 10));
                // Offsets and advance are signed, unlike the rectangle fields above.
                def.xOffset = i16At(record + 12);
                def.yOffset = i16At(record + 14);
                def.xAdvance = i16At(record + 16);
                addFontDef(def, charSet);
            }
            break;
        case 5:  // kerning pairs
            // Each pair takes 10 bytes: two four-byte ids and a signed two-byte amount.
            for (size_t i = 0; i + 10 <= size; i += 10) {
                const unsigned char* record = block + i;
                addKerning(u32At(record), u32At(record + 4), i16At(record + 8));
            }
            break;
        // Unknown block types need no handling here, because the caller steps over them by their
        // length.
        default:
            break;
    }
}

// ---- cache ------------------------------------------------------------------

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto*& cache = configurationCache();
    if (!cache) cache = new Map<std::string, BMFontConfiguration*>();
    // The key is the name exactly as passed, so two spellings of one path are read and cached
    // separately.
    if (BMFontConfiguration* cached = cache->at(fntFile)) return cached;
    BMFontConfiguration* config = createFromFile(fntFile);
    // A failed read is not cached, so the next call tries the file again.
    if (config) cache->insert(fntFile, config);
    return config;
}

void BMFontConfiguration::purgeCache() {
    auto*& cache = configurationCache();
    delete cache;
    // Reset so that the next create starts a new map and does not use the deleted one.
    cache = nullptr;
}

}  // namespace ge
