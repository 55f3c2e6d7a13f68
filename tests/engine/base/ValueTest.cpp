/*
 * Pins down the behaviour of Value, a tagged variant that holds nothing, a scalar, a string or a
 * container. A table drives the conversions, and the later tests follow a payload through copying,
 * moving, assignment, reset and container access. Equality needs the same tag as well as the same
 * contents, so most checks simply compare with a freshly built Value. Where ownership matters, the
 * tests compare container addresses, because equality cannot tell a shared or moved container from
 * a copied one.
 */
#include "base/Value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace ge {
namespace {

// Gives a value of the wanted tag with its default payload, for instance 0 for BYTE or an empty
// map for INT_KEY_MAP. The fresh Value starts as NONE; a reset to a tag the value already has
// would keep its content.
Value make(Value::Type type) {
    Value v;
    v.reset(type);
    return v;
}

// Taking an initializer list lets nested maps be written in place. The elements of such a list are
// const, so the entries are copied into the map.
Value mapOf(std::initializer_list<ValueMap::value_type> entries) { return Value(ValueMap(entries)); }

// One row of the conversion table: a value and what each conversion answers.
struct Conversion {
    const char* name;
    // A factory instead of a stored Value: the Values are built when the test runs, not during
    // static initialisation, and a second call yields an untouched twin to compare with after the
    // conversions.
    std::function<Value()> value;
    int asInt;
    // Precision may be lost here: 16777217 is 2^24 + 1, which float cannot hold, so it becomes
    // 16777216.
    float asFloat;
    double asDouble;
    // For text, the rows give false for exactly "0" and "false". "False", "no" and even empty text
    // are true, although their numeric value is 0. Containers are false even when they have
    // entries.
    bool asBool;
    // Floats are written with 7 decimals and doubles with 16, which exposes the nearest double:
    // -3.99 reads -3.9900000000000002. Containers give empty text.
    std::string asString;
};

// A zero byte turns into a one-character string holding NUL, hence the explicit length; a plain ""
// would be a different, empty string. Text is read as far as it forms a number, so "12abc" gives
// 12, and decimals after the seventh are dropped, so 3.14159265358 gives 3.1415926.
const Conversion kConversions[] = {
    {"none", [] { return Value(); }, 0, 0.0f, 0.0, false, ""},
    {"byte zero", [] { return make(Value::Type::BYTE); }, 0, 0.0f, 0.0, false, std::string(1, '\0')},
    {"negative int", [] { return Value(-42); }, -42, -42.0f, -42.0, true, "-42"},
    {"zero int", [] { return Value(0); }, 0, 0.0f, 0.0, false, "0"},
    {"large int", [] { return Value(16777217); }, 16777217, 16777216.0f, 16777217.0, true, "16777217"},
    {"float", [] { return Value(1.5f); }, 1, 1.5f, 1.5, true, "1.5000000"},
    {"float truncates", [] { return Value(3.99f); }, 3, 3.99f, double(3.99f), true, "3.9900000"},
    {"float tenth", [] { return Value(0.1f); }, 0, 0.1f, double(0.1f), true, "0.1000000"},
    {"float zero", [] { return Value(0.0f); }, 0, 0.0f, 0.0, false, "0.0000000"},
    {"double", [] { return Value(2.0); }, 2, 2.0f, 2.0, true, "2.0000000000000000"},
    {"negative double", [] { return Value(-3.99); }, -3, -3.99f, -3.99, true, "-3.9900000000000002"},
    {"double third", [] { return Value(1.0 / 3.0); }, 0, float(1.0 / 3.0), 1.0 / 3.0, true, "0.3333333333333333"},
    {"true", [] { return Value(true); }, 1, 1.0f, 1.0, true, "true"},
    {"false", [] { return Value(false); }, 0, 0.0f, 0.0, false, "false"},
    {"number then text", [] { return Value("12abc"); }, 12, 12.0f, 12.0, true, "12abc"},
    {"blank and sign", [] { return Value(" -7"); }, -7, -7.0f, -7.0, true, " -7"},
    {"seven decimals", [] { return Value("3.14159265358"); }, 3, 3.1415926f, 3.1415926, true, "3.14159265358"},
    {"text false", [] { return Value("false"); }, 0, 0.0f, 0.0, false, "false"},
    {"text zero", [] { return Value("0"); }, 0, 0.0f, 0.0, false, "0"},
    {"text False", [] { return Value("False"); }, 0, 0.0f, 0.0, true, "False"},
    {"text no", [] { return Value("no"); }, 0, 0.0f, 0.0, true, "no"},
    {"empty text", [] { return Value(""); }, 0, 0.0f, 0.0, true, ""},
    {"null text", [] { return Value(static_cast<const char*>(nullptr)); }, 0, 0.0f, 0.0, true, ""},
    {"vector", [] { return Value(ValueVector{Value(1), Value("2")}); }, 0, 0.0f, 0.0, false, ""},
    {"empty map", [] { return Value(ValueMap{}); }, 0, 0.0f, 0.0, false, ""},
    {"map", [] { return mapOf({{"a", Value(1)}}); }, 0, 0.0f, 0.0, false, ""},
    {"int key map", [] { return make(Value::Type::INT_KEY_MAP); }, 0, 0.0f, 0.0, false, ""},
};

TEST(ValueConversion, EveryTagToEveryTarget) {
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.name);
        const Value v = c.value();
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(v.asFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble);
        EXPECT_EQ(v.asBool(), c.asBool);
        EXPECT_EQ(v.asString(), c.asString);
        // Asking never changes the value.
        EXPECT_EQ(v, c.value());
    }
}

TEST(ValueConversion, NumbersSaturateInsteadOfOverflowing) {
    // Numbers outside the int range stop at its nearer end, whether they come from text, float or
    // double. The limits themselves, given as text, pass through exactly.
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
    EXPECT_EQ(Value("-99999999999").asInt(), INT_MIN);
    EXPECT_EQ(Value("2147483647").asInt(), INT_MAX);
    EXPECT_EQ(Value("-2147483648").asInt(), INT_MIN);
    EXPECT_EQ(Value(3e9f).asInt(), INT_MAX);
    EXPECT_EQ(Value(-3e9f).asInt(), INT_MIN);
    EXPECT_EQ(Value(1e300).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    EXPECT_EQ(Value(2147483647.9).asInt(), INT_MAX);
    // Not a number has no nearer end to stop at, so it becomes 0 as an int. As a float it stays
    // not a number, and as a bool it is true.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value(std::nanf("")).asInt(), 0);

    EXPECT_EQ(Value(1e300).asFloat(), FLT_MAX);
    EXPECT_EQ(Value(-1e300).asFloat(), -FLT_MAX);
    EXPECT_EQ(Value("1e300").asFloat(), FLT_MAX);
    EXPECT_EQ(Value("-1e300").asFloat(), -FLT_MAX);
    // Text too large for a double already saturates at DBL_MAX while being read, so the float
    // result is FLT_MAX and not infinity.
    EXPECT_EQ(Value("1e999").asFloat(), FLT_MAX);
    EXPECT_EQ(Value("1e999").asDouble(), DBL_MAX);
    // An infinity that is stored directly is kept. The clamp to FLT_MAX applies to finite values
    // that a float cannot hold.
    EXPECT_EQ(Value(HUGE_VAL).asFloat(), HUGE_VALF);
    EXPECT_TRUE(std::isnan(Value(std::nan("")).asFloat()));
    EXPECT_TRUE(Value(std::nanf("")).asBool());
}

TEST(ValueDescription, DumpsScalarsAndNestedContainers) {
    EXPECT_EQ(Value(5).getDescription(), "\n5\n");
    EXPECT_EQ(Value().getDescription(), "\n\n");
    EXPECT_EQ(Value(1.5f).getDescription(), "\n1.5000000\n");
    // Each map in this test has at most one entry, so the expected text does not depend on the
    // order in which a map is walked.
    EXPECT_EQ(mapOf({{"a", Value(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
    EXPECT_EQ(make(Value::Type::INT_KEY_MAP).getDescription(), "\n{\n}\n");
    EXPECT_EQ(Value(ValueVector{}).getDescription(), "\n[\n]\n");

    // A scalar follows its key or index on the same line, while a container starts on the next
    // line, indented like the key that owns it, and its entries get one more tab. The outermost
    // text has a newline on both ends.
    Value nested(ValueVector{Value(1), mapOf({{"k", Value(ValueVector{Value(true)})}})});
    EXPECT_EQ(nested.getDescription(),
              "\n[\n"
              "\t0: 1\n"
              "\t1: \n"
              "\t{\n"
              "\t\tk: \n"
              "\t\t[\n"
              "\t\t\t0: true\n"
              "\t\t]\n"
              "\t}\n"
              "]\n");
}

TEST(ValueEquality, ComparesTagAndContents) {
    EXPECT_EQ(Value(), Value::Null);
    EXPECT_EQ(Value(3), Value(3));
    EXPECT_NE(Value(3), Value(4));
    // The numbers are equal, yet an INTEGER and a DOUBLE are never the same Value. Code that
    // compares Values has to bring them to one tag first.
    EXPECT_NE(Value(1), Value(1.0));  // tags differ
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value("abc"), Value(std::string("abc")));
    EXPECT_NE(Value("abc"), Value("abd"));
    EXPECT_EQ(Value(ValueVector{Value(1), Value("x")}), Value(ValueVector{Value(1), Value("x")}));
    // Order counts in vectors: the same elements in another sequence make a different value.
    EXPECT_NE(Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}));
    EXPECT_EQ(mapOf({{"a", mapOf({{"b", Value(2.5)}})}}), mapOf({{"a", mapOf({{"b", Value(2.5)}})}}));
    EXPECT_NE(mapOf({{"a", Value(1)}}), mapOf({{"a", Value(2)}}));
    EXPECT_NE(mapOf({{"a", Value(1)}}), mapOf({{"b", Value(1)}}));
    EXPECT_EQ(make(Value::Type::INT_KEY_MAP), make(Value::Type::INT_KEY_MAP));
    EXPECT_NE(make(Value::Type::INT_KEY_MAP), Value(ValueMap{}));
}

TEST(ValueCopy, IsDeepAndIndependent) {
    Value original = mapOf({{"list", Value(ValueVector{Value(1)})}, {"name", Value("n")}});
    Value copy(original);
    EXPECT_EQ(copy, original);
    // The change is made one level further down, so a copy that shared its inner vector with the
    // original would be caught by the size check below.
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    copy.asValueMap()["name"] = "changed";
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(original.asValueMap().at("name").asString(), "n");

    Value assigned(7);
    assigned = original;
    EXPECT_EQ(assigned, original);
    // Equal contents would also be seen if both values pointed at one map; different addresses
    // rule that out.
    EXPECT_NE(&assigned.asValueMap(), &original.asValueMap());

    Value none(5);
    none = Value::Null;
    EXPECT_EQ(none.getType(), Value::Type::NONE);
}

TEST(ValueCopy, SameContainerTagKeepsTheDestinationContainer) {
    Value dst = mapOf({{"old", Value(1)}});
    // This pointer must survive the assignment: when source and destination have the same
    // container tag, the contents are replaced inside the existing map, so pointers and references
    // to the map itself stay valid. The old key must still disappear.
    ValueMap* held = &dst.asValueMap();
    const Value source = mapOf({{"new", Value(2)}});
    dst = source;
    EXPECT_EQ(&dst.asValueMap(), held);
    EXPECT_EQ(dst, mapOf({{"new", Value(2)}}));

    Value list(ValueVector{Value(1)});
    ValueVector* heldList = &list.asValueVector();
    // Assigning a temporary vector follows the same rule and does not swap in a new container
    // object.
    list = ValueVector{Value(3), Value(4)};
    EXPECT_EQ(&list.asValueVector(), heldList);
    EXPECT_EQ(list.asValueVector().size(), 2u);

    // A different tag frees the container (the sanitizer reports a leak otherwise).
    dst = 9;
    EXPECT_EQ(dst.getType(), Value::Type::INTEGER);
    EXPECT_EQ(dst.asInt(), 9);
}

TEST(ValueCopy, SelfAssignmentChangesNothing) {
    Value v = mapOf({{"a", Value("x")}});
    // Three ways to assign a value to itself follow: by copy, through its own map, and by move. An
    // assignment that cleared the destination first would destroy its own source in each of them.
    const Value& same = v;
    v = same;
    EXPECT_EQ(v, mapOf({{"a", Value("x")}}));
    // The argument here is the map, not the Value, so comparing the address of the argument with
    // that of the destination Value would not notice the self-assignment.
    v = v.asValueMap();
    EXPECT_EQ(v, mapOf({{"a", Value("x")}}));
    Value& alias = v;
    v = std::move(alias);
    EXPECT_EQ(v, mapOf({{"a", Value("x")}}));
}

// The source of an assignment may live inside the destination's own
// container; it must be copied before the old payload goes.
TEST(ValueCopy, AssigningAPartOfItselfIsSafe) {
    Value tree = mapOf({{"child", mapOf({{"leaf", Value(1)}})}});
    // Both sides are maps, so the destination keeps its container, and clearing that container
    // would also delete the child that is being read.
    tree = tree.asValueMap()["child"];
    EXPECT_EQ(tree, mapOf({{"leaf", Value(1)}}));

    Value list(ValueVector{Value("text"), Value(2)});
    // The tag changes from vector to string, which frees the vector while the source string is
    // still an element of it.
    list = list.asValueVector()[0];
    EXPECT_EQ(list, Value("text"));

    Value scalars(ValueVector{Value(2.5)});
    // Even a plain number has to be read before the vector that stores it is released.
    scalars = scalars.asValueVector()[0];
    EXPECT_EQ(scalars, Value(2.5));

    Value nested(ValueVector{Value(ValueVector{Value(1)})});
    nested = nested.asValueVector()[0].asValueVector();
    EXPECT_EQ(nested, Value(ValueVector{Value(1)}));

    Value maps = mapOf({{"m", mapOf({{"k", Value(3)}})}});
    // The inner map is moved out of the very map it is about to replace, so it must be taken out
    // before the old contents are dropped.
    maps = std::move(maps.asValueMap()["m"].asValueMap());
    EXPECT_EQ(maps, mapOf({{"k", Value(3)}}));

    Value moved(ValueVector{Value("inner")});
    moved = std::move(moved.asValueVector()[0]);
    EXPECT_EQ(moved, Value("inner"));
}

TEST(ValueMove, TakesThePayloadAndLeavesNone) {
    Value source = mapOf({{"a", Value(1)}});
    // The same address after the move proves that the map was handed over and not copied.
    const ValueMap* held = &source.asValueMap();
    Value constructed(std::move(source));
    // Reading the source after the move is intended: it must be a usable NONE value, not merely an
    // unspecified one.
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_EQ(&constructed.asValueMap(), held);

    Value assigned("old text");
    // The destination holds a string at this point, which has to be released before the map is
    // taken over.
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.getType(), Value::Type::NONE);
    EXPECT_EQ(&assigned.asValueMap(), held);
    EXPECT_EQ(constructed.asString(), "");

    ValueMap map{{"b", Value(2)}};
    Value fromMap;
    fromMap = std::move(map);
    EXPECT_EQ(fromMap, mapOf({{"b", Value(2)}}));
}

TEST(ValueAssign, ScalarsAndTextsTakeTheirTag) {
    // Starting with a vector makes the first scalar assignment release a container as well.
    Value v(ValueVector{Value(1)});
    v = 3;
    EXPECT_EQ(v, Value(3));
    v = 2.5;
    EXPECT_EQ(v, Value(2.5));
    v = 1.5f;  // no float assignment: it is stored as a double
    EXPECT_EQ(v, Value(1.5));
    v = true;
    EXPECT_EQ(v, Value(true));
    v = "text";
    EXPECT_EQ(v, Value("text"));
    // A null pointer is stored as empty text with the STRING tag; it does not turn the value into
    // NONE.
    v = static_cast<const char*>(nullptr);
    EXPECT_EQ(v, Value(""));
    v = std::string("s");
    EXPECT_EQ(v, Value("s"));
    v = ValueMap{{"k", Value(1)}};
    EXPECT_EQ(v, mapOf({{"k", Value(1)}}));
}

TEST(ValueReset, KeepsTheSameTagAndClearsOtherwise) {
    Value v("kept");
    // Resetting to the current tag is not a way to empty a value, as the text stays. Use clear,
    // which gives NONE, or reset to another tag, which starts from that tag's default.
    v.reset(Value::Type::STRING);
    EXPECT_EQ(v.asString(), "kept");
    v.reset(Value::Type::VECTOR);
    EXPECT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_TRUE(v.asValueVector().empty());
    v.reset(Value::Type::INTEGER);
    EXPECT_EQ(v, Value(0));
    v.clear();
    EXPECT_EQ(v, Value::Null);
}

// On a value of another tag the mutable container accessors must not hand
// out anything shared: a write through them stays in that value.
TEST(ValueContainers, MutableAccessOnAnotherTagOwnsItsContainer) {
    Value first(5);
    // Access through a non-const value converts it: the 5 is dropped and an empty map takes its
    // place before the key is inserted.
    first.asValueMap()["k"] = 1;
    EXPECT_EQ(first, mapOf({{"k", Value(1)}}));
    Value second;
    // Merely asking is enough to change the tag from NONE to MAP. The map is empty, so the entry
    // written through the first value did not reach a common container.
    EXPECT_TRUE(second.asValueMap().empty());
    EXPECT_EQ(second.getType(), Value::Type::MAP);
    EXPECT_TRUE(ValueMapNull.empty());

    Value list("text");
    list.asValueVector().push_back(Value(1));
    EXPECT_EQ(list, Value(ValueVector{Value(1)}));
    Value other(2.0);
    EXPECT_TRUE(other.asValueVector().empty());
    EXPECT_TRUE(ValueVectorNull.empty());
}

TEST(ValueContainers, ConstAccessOnAnotherTagIsEmptyAndChangesNothing) {
    // The const matters, since it selects the overloads that return an empty container and leave
    // the tag alone. Without it the first call would turn the number into a map.
    const Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_EQ(number, Value(5));
}

}  // namespace
}  // namespace ge
