/*
 * Converts text between UTF-8 and UTF-16 through the strict converters of
 * base/UnicodeConversion.h, tests and trims UTF-16 units, and formats printf-style. Both
 * conversions size their buffer for the longest possible result, so running out of room is not a
 * case they meet. They differ in where they write: one fills a scratch buffer and touches the
 * output after success, the other writes straight into the output and must empty it on failure.
 */
#include "base/StringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/UnicodeConversion.h"

namespace ge {
namespace StringUtils {

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    const size_t n = utf8.size();
    // n units at most, plus a terminator, zero-filled, in a buffer the thread
    // keeps: `out` stays as it was when the text is not UTF-8, and texts
    // converted again and again (labels) cost no allocation.
    thread_local std::u16string buffer;
    // The converter writes no terminator, so the text's end is found by the first zero unit.
    // Refilling on each call keeps a longer earlier text from showing through behind a shorter
    // one.
    buffer.assign(n + 1, u'\0');
    const auto* source = reinterpret_cast<const uint8_t*>(utf8.data());
    char16_t* target = &buffer[0];
    if (convertUTF8toUTF16(&source, source + n, &target, &buffer[0] + n) != ConversionResult::OK) {
        return false;
    }
    out.assign(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));  // up to the first zero unit
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& out) {
    if (utf16.empty()) {
        out.clear();
        return true;
    }
    std::u16string swapped;
    const std::u16string* text = &utf16;
    // 0xFFFE is the byte-order mark 0xFEFF read in the wrong byte order, so every unit is swapped
    // in a copy: 0x4100 becomes 0x0041.
    if (utf16[0] == 0xFFFE) {
        swapped = utf16;
        for (char16_t& unit : swapped) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        text = &swapped;
    }
    const char16_t* source = text->data();
    const char16_t* sourceEnd = source + text->size();
    // After a swap the mark reads 0xFEFF too, so this drops it in both cases. A text of the mark
    // alone gives an empty result and true.
    if (*source == 0xFEFF) ++source;

    // Ample: a single unit gives at most 3 bytes and a surrogate pair 4.
    out.resize(4 * text->size() + 1);
    auto* begin = reinterpret_cast<uint8_t*>(&out[0]);
    uint8_t* target = begin;
    if (convertUTF16toUTF8(&source, sourceEnd, &target, begin + out.size()) != ConversionResult::OK) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(target - begin));
    return true;
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

// Judges one unit, so ideographs above 0xFFFF, which arrive as surrogate halves, give false.
bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF)     // radicals
           || (ch >= 0x2FF0 && ch <= 0x9FBF)  // symbols, kana, bopomofo, jamo, ideographs
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F); // compatibility forms
}

void trimUTF16Vector(std::vector<char16_t>& str) {
    size_t end = str.size();
    while (end > 0 && isUnicodeSpace(str[end - 1])) --end;
    str.erase(str.begin() + static_cast<std::ptrdiff_t>(end), str.end());
}

int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c) {
    // `i` runs one ahead of the index, since an unsigned counter could not go below zero to end
    // the loop.
    for (size_t i = str.size(); i > 0; --i) {
        if (str[i - 1] != c) return static_cast<int>(i - 1);
    }
    return -1;
}

std::string format(const char* format, ...) {
    std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(std::malloc(kFormatBufferSize)), &std::free);
    if (!buffer) return std::string();
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    if (n < 0) return std::string();
    // vsnprintf returns the length the uncut text would have had, so a 200000-character result is
    // read back as 102399, leaving out the terminator.
    return std::string(buffer.get(), std::min(static_cast<size_t>(n), kFormatBufferSize - 1));
}

}  // namespace StringUtils
}  // namespace ge
