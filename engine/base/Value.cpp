/*
 * Implements a tagged union in which _type decides which member of _field is live and whether it
 * is a heap pointer this value must delete. Construction, assignment and destruction keep that
 * pair in step: clear() frees the payload, reset() switches the tag and steal() moves a payload
 * without allocating. The conversions switch on the tag and fall back to zero, false or empty text
 * for tags they have no rule for. Assignments are ordered so that the source may be nested inside
 * the value being overwritten.
 */
#include "base/Value.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <type_traits>

#include "base/Log.h"
#include "base/Utils.h"

namespace ge {

const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
// The constexpr default constructor makes this constant-initialized, so other static initializers
// can already refer to it.
const Value Value::Null;

// The result refers into the map or to the shared Null, so it must not outlive the entry. A key
// stored with a NONE value reads the same as a missing key.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

namespace {

using utils::narrowToFloat;
using utils::truncateToInt;

int parseInt(const std::string& text) { return utils::atoi(text.c_str()); }

// std::fixed rules out exponent notation, so digits counts the places after the point: 1.5f with 7
// digits gives "1.5000000".
template <typename T>
std::string fixedText(T number, int digits) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << number;
    return out.str();
}

void appendTabs(std::string& out, int depth) {
    // The test also keeps a negative depth from becoming a huge size_t count.
    if (depth > 0) out.append(static_cast<size_t>(depth), '\t');
}

// The two overloads let one dump loop print string keys, integer keys and vector indexes.
std::string keyText(const std::string& key) { return key; }
std::string keyText(int key) { return std::to_string(key); }

template <typename Map>
void loadFactorOne(Map& map) {
    map.max_load_factor(1.0f);
}

}  // namespace

Value::Value(int v) : _field{}, _type(Type::INTEGER) { _field.intVal = v; }
Value::Value(float v) : _field{}, _type(Type::FLOAT) { _field.floatVal = v; }
Value::Value(double v) : _field{}, _type(Type::DOUBLE) { _field.doubleVal = v; }
Value::Value(bool v) : _field{}, _type(Type::BOOLEAN) { _field.boolVal = v; }

Value::Value(const char* v) : _field{}, _type(Type::STRING) {
    // Building a std::string from a null pointer is undefined, hence the substitute text.
    _field.strVal = new std::string(v != nullptr ? v : "");
}

Value::Value(const std::string& v) : _field{}, _type(Type::STRING) { _field.strVal = new std::string(v); }

Value::Value(const ValueVector& v) : _field{}, _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }

Value::Value(const ValueMap& v) : _field{}, _type(Type::MAP) {
    _field.mapVal = new ValueMap(v);
    // Construction sets the load factor itself, whereas copy assignment carries over the source
    // map's.
    loadFactorOne(*_field.mapVal);
}

// Delegating to Value() first gives operator= a value that owns nothing, so copies share the
// per-tag code of assignment.
Value::Value(const Value& other) : Value() { *this = other; }

Value::Value(Value&& other) noexcept : Value() { steal(other); }

Value::~Value() { clear(); }

// Every assignment builds the new payload before the old one is freed: the
// source may live inside this value's own string or container
// (v = v.asValueMap()["child"]).
Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    switch (other._type) {
    case Type::STRING: return *this = *other._field.strVal;
    case Type::VECTOR: return *this = *other._field.vectorVal;
    case Type::MAP: return *this = *other._field.mapVal;
    case Type::INT_KEY_MAP: {
        // Read before anything changes: other may sit inside the container that is about to be
        // freed.
        float loadFactor = other._field.intKeyMapVal->max_load_factor();
        if (_type == Type::INT_KEY_MAP) {
            if (_field.intKeyMapVal != other._field.intKeyMapVal) {
                ValueMapIntKey copy(*other._field.intKeyMapVal);
                _field.intKeyMapVal->swap(copy);
            }
        } else {
            auto* fresh = new ValueMapIntKey(*other._field.intKeyMapVal);
            clear();
            _field.intKeyMapVal = fresh;
            _type = Type::INT_KEY_MAP;
        }
        _field.intKeyMapVal->max_load_factor(loadFactor);
        return *this;
    }
    default: {
        // Payload and tag are copied out first, because reset() can free the container that holds
        // other.
        Field scalar = other._field;
        Type type = other._type;
        reset(type);
        _field = scalar;
        return *this;
    }
    }
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // The payload passes through a local in case other lives inside this value's container;
    // clear() would otherwise destroy it before it was taken.
    Value taken;
    taken.steal(other);
    clear();
    steal(taken);
    return *this;
}

Value& Value::operator=(int v) {
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}

// A float argument arrives here by promotion, so v = 1.5f stores a DOUBLE, while Value(1.5f)
// stores a FLOAT.
Value& Value::operator=(double v) {
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v) {
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}

// The temporary string lets v point into this value's own text. Without this overload a char
// pointer would convert to bool.
Value& Value::operator=(const char* v) { return *this = std::string(v != nullptr ? v : ""); }

Value& Value::operator=(const std::string& v) {
    if (_type == Type::STRING) {
        if (_field.strVal != &v) *_field.strVal = v;
    } else {
        auto* fresh = new std::string(v);
        clear();
        _field.strVal = fresh;
        _type = Type::STRING;
    }
    return *this;
}

Value& Value::operator=(const ValueVector& v) {
    if (_type == Type::VECTOR) {
        if (_field.vectorVal != &v) {
            // The copy is finished before the swap, and the old elements die with the local, after
            // v was last read.
            ValueVector copy(v);
            _field.vectorVal->swap(copy);
        }
    } else {
        auto* fresh = new ValueVector(v);
        clear();
        _field.vectorVal = fresh;
        _type = Type::VECTOR;
    }
    return *this;
}

Value& Value::operator=(const ValueMap& v) {
    float loadFactor = v.max_load_factor();  // read now: v may go with the old contents
    if (_type == Type::MAP) {
        if (_field.mapVal != &v) {
            ValueMap copy(v);
            _field.mapVal->swap(copy);
        }
    } else {
        auto* fresh = new ValueMap(v);
        clear();
        _field.mapVal = fresh;
        _type = Type::MAP;
    }
    _field.mapVal->max_load_factor(loadFactor);
    return *this;
}

Value& Value::operator=(ValueMap&& v) {
    if (_type == Type::MAP && _field.mapVal == &v) return *this;
    // The entries are moved out first, since reset() may free the container v is nested in. If the
    // tag is already MAP, reset() keeps the old entries; the swap then hands them to this local,
    // which frees them on return.
    ValueMap taken(std::move(v));
    reset(Type::MAP);
    _field.mapVal->swap(taken);
    return *this;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: INTEGER 1 and DOUBLE 1.0 are unequal.
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == other._field.byteVal;
    case Type::INTEGER: return _field.intVal == other._field.intVal;
    case Type::FLOAT: return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
    case Type::STRING: return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP: return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP: return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

// 3.9 gives 3 and -3.9 gives -3. The text "12abc" gives 12, and "true" gives 0 although asBool()
// answers true for it.
int Value::asInt() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return truncateToInt(_field.floatVal);
    case Type::DOUBLE: return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return parseInt(*_field.strVal);
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::FLOAT: return _field.floatVal;
    // A double of 1e300 becomes the largest finite float, not infinity.
    case Type::DOUBLE: return narrowToFloat(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING: return narrowToFloat(utils::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // An exact, case-sensitive match: "False", "0.0" and the empty text all count as true.
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    default: return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    // The byte becomes one raw character, not digits: 65 gives "A".
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER: return std::to_string(_field.intVal);
    case Type::FLOAT: return fixedText(_field.floatVal, 7);
    case Type::DOUBLE: return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    default: return std::string();
    }
}

// A non-const value selects this overload even when the caller only wants to read, and reset()
// then deletes a payload of another tag. Read through a const reference to keep it. The returned
// reference lasts until the value is cleared, moved from, retagged or destroyed.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        if (_type != Type::NONE) log("Value: a value of type %d asked for as a vector becomes an empty vector", static_cast<int>(_type));
        reset(Type::VECTOR);
    }
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

// On a NONE value, v.asValueMap()["a"] creates both the map and the entry.
ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        if (_type != Type::NONE) log("Value: a value of type %d asked for as a map becomes an empty map", static_cast<int>(_type));
        reset(Type::MAP);
    }
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : ValueMapNull; }

std::string Value::getDescription() const {
    std::string out = "\n";
    describe(out, 0);
    return out;
}

// A vector of the integers 1 and 2 at depth 0 appends "[\n\t0: 1\n\t1: 2\n]\n". Each nested value
// is described one level deeper and ends its own line.
void Value::describe(std::string& out, int depth) const {
    auto dumpEntries = [&](char open, char close, const auto& entries) {
        // A nested container follows "key: " on the same line; the break puts its bracket on a
        // line of its own.
        if (depth >= 1) out += '\n';
        appendTabs(out, depth);
        out += open;
        out += '\n';
        for (const auto& [key, value] : entries) {
            appendTabs(out, depth + 1);
            out += keyText(key);
            out += ": ";
            value.describe(out, depth + 1);
        }
        appendTabs(out, depth);
        out += close;
        out += '\n';
    };
    switch (_type) {
    case Type::VECTOR: {
        // Pairing each index with a reference gives vectors the key and value shape of a map
        // without copying elements.
        std::vector<std::pair<int, const Value&>> indexed;
        indexed.reserve(_field.vectorVal->size());
        int i = 0;
        for (const Value& element : *_field.vectorVal) indexed.emplace_back(i++, element);
        dumpEntries('[', ']', indexed);
        break;
    }
    // Entries come out in the map's hash order, so the dump of equal maps may differ.
    case Type::MAP: dumpEntries('{', '}', *_field.mapVal); break;
    case Type::INT_KEY_MAP: dumpEntries('{', '}', *_field.intKeyMapVal); break;
    default:
        out += asString();
        out += '\n';
        break;
    }
}

// Deleting a container destroys its values, which free their own payloads in turn. Ending as NONE
// makes a second call do nothing.
void Value::clear() {
    switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    _field = Field{};
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // The same tag keeps its contents: reset(Type::VECTOR) does not empty a filled vector, clear()
    // does.
    if (_type == type) return;
    clear();
    switch (type) {
    case Type::STRING: _field.strVal = new std::string(); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        loadFactorOne(*_field.mapVal);
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        loadFactorOne(*_field.intKeyMapVal);
        break;
    default: break;
    }
    // The tag is set last, so if new throws the value stays NONE and never claims a payload it
    // lacks.
    _type = type;
}

// Overwrites the field without freeing it, so this value must own nothing beforehand. The source
// has to be emptied, or two destructors would delete the same pointer.
void Value::steal(Value& other) noexcept {
    _field = other._field;
    _type = other._type;
    other._field = Field{};
    other._type = Type::NONE;
}

}  // namespace ge
