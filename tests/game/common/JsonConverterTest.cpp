/*
 * Checks how JsonConverter writes a ValueMap as JSON text and reads it back. A map goes through
 * toJson, and the test then compares the exact text or parses it again and compares values.
 * Numbers come back as DOUBLE, so expected values are doubles even where a byte, int or float went
 * in. Other tests parse literal text to see what damaged or repeated input yields.
 */
#include "common/JsonConverter.h"

#include <gtest/gtest.h>

#include <cJSON.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

namespace {

// The returned buffer belongs to the caller and is released with free, so the text is copied into
// a string first. A null result fails the test but still yields an empty string, which lets the
// caller carry on.
std::string toJson(const ValueMap& map) {
    char* text = JsonConverter::getInstance()->valueMapToJson(map);
    EXPECT_NE(text, nullptr);
    std::string json = text ? text : "";
    std::free(text);
    return json;
}

ValueMap roundTrip(const ValueMap& map) { return JsonConverter::getInstance()->jsonToValueMap(toJson(map)); }

Value intKeyMap() {
    Value value;
    value.reset(Value::Type::INT_KEY_MAP);
    return value;
}

// Every row of the value mapping, nested in a map and in a vector.
TEST(JsonConverterTest, ValueMappingHoldsInARoundTrip) {
    Value byte;
    byte.reset(Value::Type::BYTE);
    // Five elements go in and four come out: the int-key map is skipped rather than replaced by
    // null, so false moves from index 3 to index 2, while the empty value at the end stays an
    // element.
    const ValueVector list{Value(1), Value("two"), intKeyMap(), Value(false), Value()};
    // 2.5 and the 0.25 below are exact in binary, so widening the float to double changes nothing
    // and the comparisons can be exact.
    const ValueMap inner{{"x", Value(2.5f)}};
    const ValueMap map{{"none", Value()},          {"byte", byte},         {"int", Value(5)},
                       {"float", Value(0.25f)},    {"double", Value(-7.5)}, {"yes", Value(true)},
                       {"no", Value(false)},       {"text", Value("a \"q\" \xC3\xA9")},
                       {"list", Value(list)},      {"map", Value(inner)},  {"ints", intKeyMap()}};

    const ValueMap back = roundTrip(map);

    EXPECT_EQ(back.size(), map.size() - 1);
    EXPECT_EQ(back.count("ints"), 0u);  // no JSON form: left out
    // An empty value keeps its key, unlike the int-key map; at would throw if the member had been
    // dropped.
    EXPECT_EQ(back.at("none"), Value());
    EXPECT_EQ(back.at("byte"), Value(0.0));
    EXPECT_EQ(back.at("int"), Value(5.0));
    EXPECT_EQ(back.at("int").asInt(), 5);
    EXPECT_EQ(back.at("float"), Value(0.25));
    EXPECT_EQ(back.at("double"), Value(-7.5));
    EXPECT_EQ(back.at("yes"), Value(true));
    EXPECT_EQ(back.at("no"), Value(false));
    EXPECT_EQ(back.at("text"), Value("a \"q\" \xC3\xA9"));
    EXPECT_EQ(back.at("list"), Value(ValueVector{Value(1.0), Value("two"), Value(false), Value()}));
    EXPECT_EQ(back.at("map"), Value(ValueMap{{"x", Value(2.5)}}));
}

// The formatted printer's layout: indented, one member a line.
TEST(JsonConverterTest, WritesFormattedText) {
    EXPECT_EQ(toJson({{"a", Value(5)}}), "{\n\t\"a\":\t5\n}");
    EXPECT_EQ(toJson({{"l", Value(ValueVector{Value(1), Value("b")})}}), "{\n\t\"l\":\t[1, \"b\"]\n}");
    EXPECT_EQ(toJson({}), "{\n}");
}

// Times of day and other numbers come back exactly, not to seven digits.
TEST(JsonConverterTest, NumbersReadBackExactly) {
    // The list mixes fractions, extremes of the double range and whole numbers just outside 32-bit
    // int, such as 2147483648, which a path through int would lose. The literal 9007199254740993.0
    // is 2^53 + 1, which a double cannot hold; it is already rounded to 9007199254740992 before
    // the converter sees it.
    const double numbers[] = {1700000000.5,
                              1700000123.25,
                              1700000090.123456789,
                              0.1,
                              1e-7,
                              -2.5e300,
                              4.9e-324,
                              9007199254740993.0,
                              2147483648.0,
                              -2147483649.0,
                              123456789012345678.0,
                              std::numeric_limits<double>::max()};
    for (double number : numbers) {
        const ValueMap back = roundTrip({{"n", Value(number)}});
        EXPECT_EQ(back.at("n").getType(), Value::Type::DOUBLE);
        EXPECT_EQ(back.at("n").asDouble(), number) << toJson({{"n", Value(number)}});
    }
    // Eleven significant digits are needed here; at seven the half would be gone.
    EXPECT_EQ(toJson({{"t", Value(1700000000.5)}}), "{\n\t\"t\":\t1700000000.5\n}");
    EXPECT_EQ(toJson({{"n", Value(-2147483648.0)}}), "{\n\t\"n\":\t-2147483648\n}");
}

// Whole numbers within +-2^53 print as integers, whatever form is shorter;
// the rest keep their shortest exact form; both forms read back.
TEST(JsonConverterTest, WholeNumbersArePrintedAsIntegers) {
    struct Case {
        double number;
        const char* text;
    };
    // 1e+05 would be shorter than 100000, yet the digits are expected because the value is whole
    // and within the limit. Both ends, 2^53 and -2^53, belong to the range.
    const Case cases[] = {
        {100000, "100000"},
        {2000000, "2000000"},
        {1e15, "1000000000000000"},
        {-3e9, "-3000000000"},
        {9007199254740992.0, "9007199254740992"},
        {-9007199254740992.0, "-9007199254740992"},
        {0, "0"},
        {-0.0, "-0"},
        {1e17, "1e+17"},  // past 2^53: the shortest exact form
        {1e300, "1e+300"},
        {2.5, "2.5"},
        {1e-7, "1e-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toJson({{"n", Value(c.number)}}), std::string("{\n\t\"n\":\t") + c.text + "\n}");
        const ValueMap back = roundTrip({{"n", Value(c.number)}});
        EXPECT_EQ(back.at("n").asDouble(), c.number);
        // -0.0 == 0.0 holds, so the comparison above cannot notice a lost minus sign; signbit can.
        EXPECT_EQ(std::signbit(back.at("n").asDouble()), std::signbit(c.number));
    }
    // What the earlier printer wrote still reads.
    const ValueMap old = JsonConverter::getInstance()->jsonToValueMap("{\"best\": 2e+06, \"moves\": 1e+05}");
    EXPECT_EQ(old.at("best").asInt(), 2000000);
    EXPECT_EQ(old.at("moves").asInt(), 100000);
}

TEST(JsonConverterTest, NonFiniteNumbersAreWrittenAsNull) {
    const double numbers[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double number : numbers) {
        // The cast keeps NaN and infinity, so each number is tried both as a double and as a
        // float.
        const ValueMap map{{"n", Value(number)}, {"f", Value(static_cast<float>(number))}};
        const std::string json = toJson(map);
        EXPECT_EQ(json.find("nan"), std::string::npos) << json;
        EXPECT_EQ(json.find("inf"), std::string::npos) << json;
        const ValueMap back = JsonConverter::getInstance()->jsonToValueMap(json);
        EXPECT_EQ(back, (ValueMap{{"n", Value()}, {"f", Value()}})) << json;
    }
}

TEST(JsonConverterTest, FirstOfTwoSameNamedMembersWins) {
    // The repeat is tried at the top level and inside a nested object; a reader that overwrote on
    // each repeat would give 2 in both places.
    const ValueMap back =
        JsonConverter::getInstance()->jsonToValueMap("{\"a\": 1, \"b\": {\"c\": 1, \"c\": 2}, \"a\": 2}");
    EXPECT_EQ(back.at("a"), Value(1.0));
    EXPECT_EQ(back.at("b"), Value(ValueMap{{"c", Value(1.0)}}));
}

// Damaged text and other top levels give an empty map; only parseValueMap
// tells them from an empty object.
TEST(JsonConverterTest, TextThatIsNotAnObjectGivesAnEmptyMap) {
    JsonConverter* converter = JsonConverter::getInstance();
    const char* texts[] = {"", "   ", "[1, 2]", "5", "\"text\"", "null", "{\"a\": ", "{\"a\" 1}", "\xff\xfe{}"};
    for (const char* text : texts) {
        // Starting with an entry shows that a failed parse also clears the output map instead of
        // leaving old content behind.
        ValueMap out{{"stale", Value(1)}};
        EXPECT_FALSE(converter->parseValueMap(text, std::char_traits<char>::length(text), out)) << text;
        EXPECT_TRUE(out.empty()) << text;
        EXPECT_TRUE(converter->jsonToValueMap(text).empty()) << text;
    }
    EXPECT_TRUE(converter->jsonToValueMap(static_cast<const char*>(nullptr)).empty());
    ValueMap out;
    EXPECT_TRUE(converter->parseValueMap("{}", 2, out));
    EXPECT_TRUE(out.empty());
}

TEST(JsonConverterTest, SingleValuesBothWays) {
    JsonConverter* converter = JsonConverter::getInstance();
    EXPECT_EQ(converter->valueToJson(intKeyMap()), nullptr);
    cJSON* item = converter->valueToJson(Value(ValueVector{Value(3), Value("x")}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(converter->jsonToValue(item), Value(ValueVector{Value(3.0), Value("x")}));
    // jsonToValue leaves the item to its caller, who deletes the whole tree.
    cJSON_Delete(item);
    EXPECT_EQ(converter->jsonToValue(nullptr), Value());
}

}  // namespace
