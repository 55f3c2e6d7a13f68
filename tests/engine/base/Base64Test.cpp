/*
 * Checks the base64 encoder and decoder against fixed vectors, noisy or truncated text, all byte
 * values and one input of more than 2^26 characters. Both calls hand back a malloc'ed buffer
 * through an out pointer and its length as the return value. The two helpers copy that buffer into
 * a std::string and free it, so the tests compare plain values and own no memory.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ge {
namespace {

std::string encode(const std::string& in) {
    char* out = nullptr;
    const unsigned int n =
        base64Encode(reinterpret_cast<const unsigned char*>(in.data()), static_cast<unsigned int>(in.size()), &out);
    EXPECT_NE(out, nullptr);
    if (!out) return "<null>";
    EXPECT_EQ(std::strlen(out), n);  // NUL-terminated, length as returned
    std::string s(out);
    std::free(out);
    return s;
}

struct Decoded {
    bool ok;
    std::string bytes;
};

Decoded decode(const std::string& in) {
    unsigned char* out = nullptr;
    const unsigned int n =
        base64Decode(reinterpret_cast<const unsigned char*>(in.data()), static_cast<unsigned int>(in.size()), &out);
    // The pointer, not the length, signals failure: a successful decode of empty input also
    // returns 0, but with a non-null buffer.
    if (!out) {
        EXPECT_EQ(n, 0u);
        return {false, ""};
    }
    // The explicit length keeps NUL bytes, which the round trip below decodes.
    std::string s(reinterpret_cast<char*>(out), n);
    std::free(out);
    return {true, s};
}

TEST(Base64Encode, MatchesTheStandardVectors) {
    // The last row has bytes above 0x7F: FF FE FD splits into the 6-bit values 63, 63, 59 and 61,
    // which are "//79".
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},         {"a", "YQ=="},        {"abc", "YWJj"},         {"f", "Zg=="},
        {"fo", "Zm8="},   {"foo", "Zm9v"},      {"foob", "Zm9vYg=="},    {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.in), c.out) << c.in;
}

TEST(Base64Decode, IsLenientAboutNoiseAndStopsAtPadding) {
    // One character carries 6 bits, so "Y=" lacks 2 bits of its first byte and fails. A tail
    // without any padding is dropped instead and still counts as success.
    const struct {
        const char* name;
        std::string in;
        bool ok;
        std::string out;
    } cases[] = {
        {"plain", "YWJj", true, "abc"},
        {"line breaks and blanks", "YW\r\nJ j\t", true, "abc"},
        {"other punctuation and NUL skipped", std::string("Zm9v!-Ym\0Fy", 11), true, "foobar"},
        {"two padding", "YQ==", true, "a"},
        {"one padding", "YWI=", true, "ab"},
        {"text after padding ignored", "YQ==YWJj", true, "a"},
        {"missing padding drops the tail", "YWJ", true, ""},
        {"missing padding after a group", "YWJjZm", true, "abc"},
        {"nothing", "", true, ""},
        {"padding at once", "=YWJj", true, ""},
        {"one character before padding", "Y=", false, ""},
        {"one character after a group", "YWJjZ=", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both streams are captured because a failed decode writes a part of its message to each,
        // and a successful one must write to neither.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Decoded d = decode(c.in);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(d.ok, c.ok);
        EXPECT_EQ(d.bytes, c.out);
        if (c.ok) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(out, "Base64Utils: error decoding");
            EXPECT_NE(err.find("base64Decode: encoding incomplete: at least 2 bits missing"), std::string::npos);
        }
    }
}

TEST(Base64, EveryByteValueRoundTripsAtEveryTailLength) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Seven consecutive lengths cover each remainder modulo 3, for example 250 leaves 1, 251
    // leaves 2 and 252 leaves 0.
    for (size_t len = 250; len <= 256; ++len) {
        const std::string in = bytes.substr(256 - len);
        const Decoded d = decode(encode(in));
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, in) << len;
    }
}

// Near 2^26 characters a float cannot hold the input length exactly; the
// output buffer must still fit every decoded byte.
TEST(Base64Decode, LargeInputDecodesCompletely) {
    // Floats of this size are 8 apart, so 2^26 + 4 would round to 2^26 and give 50331648 bytes, 3
    // fewer than the 50331651 needed.
    const size_t length = (size_t{1} << 26) + 4;
    std::string text;
    text.reserve(length);
    while (text.size() < length) text += "QUJD";  // "ABC"
    const Decoded d = decode(text);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.bytes.size(), length / 4 * 3);
    EXPECT_EQ(d.bytes.compare(d.bytes.size() - 3, 3, "ABC"), 0);
}

}  // namespace
}  // namespace ge
