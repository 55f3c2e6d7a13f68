/*
 * Converts between XML property lists and Value trees. Reading parses the whole buffer with
 * tinyxml2, finds the top dictionary or array and descends through readObject, readDictionary and
 * readArray, which call each other and drop single elements that cannot be converted. Writing
 * walks the tree the same way with writeObject and writeDictionary, sending text through a printer
 * that does its own escaping and passing the nesting depth down. No state is kept between calls.
 */
#include "files/PropertyList.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {

using tinyxml2::XMLElement;

bool isNamed(const XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

// All the text of an element (text and CDATA pieces), entities decoded.
std::string elementText(const XMLElement* element) {
    // A comment inside an element splits its text into several nodes, so the pieces are joined:
    // "ab", a comment, then "cd" gives "abcd". Text inside child elements is not included.
    std::string text;
    for (auto* node = element->FirstChild(); node; node = node->NextSibling()) {
        if (auto* piece = node->ToText()) text += piece->Value();
    }
    return text;
}

// The number's text without surrounding blanks or a leading "+".
std::string numberText(const XMLElement* element) {
    std::string text = elementText(element);
    size_t first = text.find_first_not_of(" \t\r\n");
    // Blank content becomes "", which both number parsers reject, so the element is skipped
    // instead of being read as zero.
    if (first == std::string::npos) return "";
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars does not accept a leading plus; "+infinity" as written by realText would not
    // read back without this.
    if (text[0] == '+') text.erase(0, 1);
    return text;
}

// Tries a signed 64-bit number first, then an unsigned one for values from 2^63 up to 2^64 - 1.
// The whole text must be consumed, so "12abc" fails, and so does a number that fits neither type.
// On failure `value` is left alone.
bool parseInteger(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    long long wide = 0;
    auto parsed = std::from_chars(text.data(), end, wide);
    if (parsed.ec != std::errc() || parsed.ptr != end) {
        unsigned long long unsignedWide = 0;
        parsed = std::from_chars(text.data(), end, unsignedWide);
        if (parsed.ec != std::errc() || parsed.ptr != end) return false;
        wide = static_cast<long long>(unsignedWide);
    }
    // For example 4294967297 (2^32 + 1) becomes 1, and 4294967295 becomes -1.
    value = static_cast<int>(static_cast<uint32_t>(wide));  // wider integers keep their low 32 bits
    return true;
}

// std::from_chars ignores the locale, so the decimal separator is a point everywhere. It also
// accepts "nan" and "infinity", the special texts realText produces. A number out of range for a
// double fails, and its element is skipped.
bool parseReal(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto parsed = std::from_chars(text.data(), end, value);
    return parsed.ec == std::errc() && parsed.ptr == end;
}

bool readObject(const XMLElement* element, Value& out);

void readDictionary(const XMLElement* dict, ValueMap& out) {
    std::string key;
    bool hasKey = false;
    for (auto* child = dict->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (isNamed(child, "key")) {
            // Of two keys in a row, the later one replaces the earlier.
            key = elementText(child);
            hasKey = true;
            continue;
        }
        if (!hasKey) continue;  // a value without a key
        // The key is used up before its value is read. If that value turns out unreadable, the
        // next element cannot take the key by mistake.
        hasKey = false;
        Value value;
        // With duplicate keys the last readable value wins; an unreadable one leaves the earlier
        // entry in place.
        if (readObject(child, value)) out[key] = std::move(value);
    }
}

void readArray(const XMLElement* array, ValueVector& out) {
    for (auto* child = array->FirstChildElement(); child; child = child->NextSiblingElement()) {
        Value value;
        // Skipped elements leave no gap, so later ones move up: an integer 1, a date and an
        // integer 3 give a vector of two values.
        if (readObject(child, value)) out.push_back(std::move(value));
    }
}

// False for what a value cannot hold (dates, data, unknown or malformed
// elements): the caller skips it.
bool readObject(const XMLElement* element, Value& out) {
    if (isNamed(element, "string")) {
        out = elementText(element);
    } else if (isNamed(element, "true") || isNamed(element, "false")) {
        out = isNamed(element, "true");
    } else if (isNamed(element, "integer")) {
        int value = 0;
        if (!parseInteger(numberText(element), value)) return false;
        out = value;
    } else if (isNamed(element, "real")) {
        double value = 0;
        if (!parseReal(numberText(element), value)) return false;
        out = value;
    } else if (isNamed(element, "dict")) {
        // The empty container is stored first and then filled in place. Unreadable children do not
        // make the container itself fail.
        out = ValueMap();
        readDictionary(element, out.asValueMap());
    } else if (isNamed(element, "array")) {
        out = ValueVector();
        readArray(element, out.asValueVector());
    } else {
        return false;
    }
    return true;
}

// A printer whose text keeps what XML would otherwise change on the way back:
// carriage returns, control characters and text made of blanks alone.
class PlistPrinter : public tinyxml2::XMLPrinter {
public:
    void textElement(const char* name, const std::string& text) {
        OpenElement(name);
        // Without the text mark the printer would put a line break and indentation before the end
        // tag, and these would become part of the string.
        PushText("");  // closes the start tag and marks the element as text
        std::string escaped;
        for (size_t i = 0; i < text.size(); ++i) {
            // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as less than 0x20 where
            // char is signed.
            unsigned char c = static_cast<unsigned char>(text[i]);
            bool blank = c == ' ' || c == '\t' || c == '\n';
            if (c == '&') {
                escaped += "&amp;";
            } else if (c == '<') {
                escaped += "&lt;";
            } else if (c == '>') {
                escaped += "&gt;";
            } else if ((c < 0x20 && c != '\t' && c != '\n') || (i == 0 && blank)) {
                // The parser drops text made only of literal blanks, but a character reference
                // counts as content. Escaping the first blank is therefore enough: two spaces
                // become "&#32;" and one plain space. A carriage return becomes "&#13;", since a
                // literal one would be read back as a line feed.
                escaped += "&#" + std::to_string(c) + ";";
            } else {
                escaped += static_cast<char>(c);
            }
        }
        // Write puts the bytes out as they are; PushText would escape the ampersands of the
        // entities a second time.
        Write(escaped.data(), escaped.size());
        CloseElement();
    }

    void emptyElement(const char* name) {
        OpenElement(name);
        CloseElement();
    }
};

// std::to_chars gives the shortest text that reads back as the same double, without regard to the
// locale. A float argument is widened first, so 0.1f gives 0.10000000149011612.
std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Asked before anything is written for a value, so that a dictionary never gets a key with no
// value after it.
bool isWritable(const Value& value) {
    switch (value.getType()) {
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
        case Value::Type::BOOLEAN:
        case Value::Type::INTEGER:
        case Value::Type::STRING:
        case Value::Type::VECTOR:
        case Value::Type::MAP:
            return true;
        default:
            return false;
    }
}

// Here `nesting` is the depth of this dictionary itself, while in writeObject it is the depth of
// the container around the value. The top dictionary is 1, a container directly inside it 2, and
// one at 91 is refused.
bool writeDictionary(PlistPrinter& printer, const ValueMap& dict, int nesting);

// Writes a writable value; false when it nests too deep.
bool writeObject(PlistPrinter& printer, const Value& value, int nesting) {
    switch (value.getType()) {
        case Value::Type::FLOAT:
            printer.textElement("real", realText(value.asFloat()));
            return true;
        case Value::Type::DOUBLE:
            printer.textElement("real", realText(value.asDouble()));
            return true;
        case Value::Type::BOOLEAN:
            printer.emptyElement(value.asBool() ? "true" : "false");
            return true;
        case Value::Type::INTEGER:
            printer.textElement("integer", std::to_string(value.asInt()));
            return true;
        case Value::Type::STRING:
            printer.textElement("string", value.asString());
            return true;
        case Value::Type::MAP:
            return writeDictionary(printer, value.asValueMap(), nesting + 1);
        case Value::Type::VECTOR: {
            if (nesting + 1 > kPropertyListMaxNesting) return false;
            printer.OpenElement("array");
            for (const auto& element : value.asValueVector()) {
                // Values that cannot be written are left out of the array, so those after them
                // move to lower indices.
                if (isWritable(element) && !writeObject(printer, element, nesting + 1)) return false;
            }
            printer.CloseElement();
            return true;
        }
        default:
            return true;
    }
}

bool writeDictionary(PlistPrinter& printer, const ValueMap& dict, int nesting) {
    if (nesting > kPropertyListMaxNesting) return false;
    printer.OpenElement("dict");
    for (const auto& entry : dict) {
        if (!isWritable(entry.second)) continue;
        printer.textElement("key", entry.first);
        // Passed on unchanged, because writeObject adds the one level when the value is itself a
        // container.
        if (!writeObject(printer, entry.second, nesting)) return false;
    }
    printer.CloseElement();
    return true;
}

}  // namespace

bool readPropertyList(const char* bytes, size_t size, Value& root) {
    // Cleared first, so that a false return leaves a default Value and not the caller's old
    // content.
    root = Value();
    if (!bytes || size == 0) return false;
    // The signature is checked before parsing, so that a binary list gets a log line of its own
    // and not just a parse failure.
    if (size >= 6 && std::memcmp(bytes, "bplist", 6) == 0) {
        ge::log("FileUtils: binary property lists are not supported");
        return false;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* top = document.RootElement();
    // The "plist" wrapper is optional, and only its first child element is looked at. An empty
    // wrapper gives null, which the next check refuses.
    if (top && isNamed(top, "plist")) top = top->FirstChildElement();
    if (!top || !(isNamed(top, "dict") || isNamed(top, "array"))) return false;
    return readObject(top, root);
}

bool writePropertyList(const ValueMap& dict, std::string& text) {
    PlistPrinter printer;
    // No byte order mark, but an XML declaration.
    printer.PushHeader(false, true);
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    // Failure can leave elements open in the printer. That does no harm, since the printer is
    // local and `text` is assigned only after success.
    if (!writeDictionary(printer, dict, 1)) return false;
    printer.CloseElement();
    // CStrSize counts the terminating null, which must not end up in the string.
    text.assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return true;
}

}  // namespace ge
