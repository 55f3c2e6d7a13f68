#pragma once
// A tagged variant holding one scalar, one string, one list of values or one
// map of values, with lenient conversions between them: every value answers
// asInt, asFloat, asDouble, asBool and asString, whatever it holds. Strings
// and containers live on the heap, owned by the value alone.
#include <string>
#include <unordered_map>
#include <vector>

namespace ge {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Empty containers, kept for callers that need one to point at.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
public:
    // The tags; their numbers are stable (callers switch on them).
    enum class Type {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    // The shared empty value.
    static const Value Null;

    constexpr Value() : _field{}, _type(Type::NONE) {}
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);  // null gives the empty string
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(const ValueMap& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(int v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);  // null gives the empty string
    Value& operator=(const std::string& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);

    // Same tag and equal contents (containers compared element by element).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The held container. The const forms answer an empty container for a
    // value of another tag. The mutable forms turn such a value into an empty
    // container of their own (logging when a payload is dropped), so that
    // what the caller writes lands in this value and nowhere else.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    // A multi-line dump: "\n" then the value, containers one entry a line,
    // nested ones indented by tabs.
    std::string getDescription() const;

    // Frees what the value owns and makes it NONE.
    void clear();
    // Switches to the tag, with an empty string or container where the tag
    // owns one; nothing happens when the tag is already the requested one.
    void reset(Type type);

private:
    union Field {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    // Takes over `other`'s payload and tag; `other` becomes NONE.
    void steal(Value& other) noexcept;
    // Appends the dump of this value at the given nesting depth.
    void describe(std::string& out, int depth) const;

    Field _field;
    Type _type;
};

// The value under key, or Value::Null when the map has none.
const Value& valueForKey(const ValueMap& map, const std::string& key);

}  // namespace ge
