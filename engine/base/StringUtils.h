#pragma once
// Text helpers: UTF-8/UTF-16 conversion, Unicode classification for line
// breaking, and printf-style formatting into a std::string.
#include <string>
#include <vector>

namespace ge {
namespace StringUtils {

// Strict UTF-8 to UTF-16. An embedded NUL ends the text. On an ill-formed or
// cut-off sequence returns false and leaves `out` as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& out);

// Strict UTF-16 to UTF-8. A leading 0xFFFE marks byte-swapped text; a leading
// byte-order mark is dropped. On an ill-formed sequence returns false and
// empties `out`.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& out);

bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

// Removes the run of Unicode spaces that ends the vector.
void trimUTF16Vector(std::vector<char16_t>& str);

// The index of the last unit different from `c`; -1 when there is none.
int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c);

// printf-style formatting; output is cut at 102399 characters.
std::string format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace StringUtils
}  // namespace ge
