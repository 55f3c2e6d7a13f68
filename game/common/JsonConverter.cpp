#include "common/JsonConverter.h"

#include <cJSON.h>

#include <charconv>
#include <cmath>

using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

namespace {

// Whole numbers up to this size are exact in a double and print as integers.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// A whole number within +-2^53 as a plain integer ("100000", never "1e+05"),
// which a peer may read as an integer; any other number in the shortest text
// that reads back as the same double. cJSON's own printer keeps 15 digits
// whenever they come within a rounding error, which moves some values (and
// turns the largest ones into infinity). JSON has no NaN or infinity; null is
// the one form every reader takes.
cJSON* createNumber(double number) {
    if (!std::isfinite(number)) return cJSON_CreateNull();
    char text[32];
    if (number == 0.0) return cJSON_CreateRaw(std::signbit(number) ? "-0" : "0");
    const bool whole = std::fabs(number) <= kLargestExactInteger && std::trunc(number) == number;
    const auto printed = whole ? std::to_chars(text, text + sizeof text - 1, static_cast<long long>(number))
                               : std::to_chars(text, text + sizeof text - 1, number);
    if (printed.ec != std::errc()) return nullptr;
    *printed.ptr = '\0';
    return cJSON_CreateRaw(text);
}

}  // namespace

JsonConverter* JsonConverter::getInstance() {
    static JsonConverter* instance = new JsonConverter();
    return instance;
}

char* JsonConverter::valueMapToJson(const ValueMap& map) {
    cJSON* object = valueMapToJsonObject(map);
    if (!object) return nullptr;
    char* text = cJSON_Print(object);
    cJSON_Delete(object);
    return text;
}

ValueMap JsonConverter::jsonToValueMap(const std::string& text) {
    ValueMap map;
    parseValueMap(text.c_str(), text.size(), map);
    return map;
}

ValueMap JsonConverter::jsonToValueMap(const char* text) {
    ValueMap map;
    if (text) parseValueMap(text, std::char_traits<char>::length(text), map);
    return map;
}

bool JsonConverter::parseValueMap(const char* text, size_t length, ValueMap& out) {
    out.clear();
    if (!text) return false;
    cJSON* root = cJSON_ParseWithLength(text, length);
    const bool isObject = cJSON_IsObject(root);
    if (isObject) jsonObjectToValueMap(root, out);
    cJSON_Delete(root);
    return isObject;
}

cJSON* JsonConverter::valueToJson(const Value& value) {
    switch (value.getType()) {
        case Value::Type::NONE:
            return cJSON_CreateNull();
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return createNumber(value.asDouble());
        case Value::Type::BOOLEAN:
            return cJSON_CreateBool(value.asBool());
        case Value::Type::STRING:
            return cJSON_CreateString(value.asString().c_str());
        case Value::Type::VECTOR:
            return valueVectorToJsonArray(value.asValueVector());
        case Value::Type::MAP:
            return valueMapToJsonObject(value.asValueMap());
        case Value::Type::INT_KEY_MAP:
            return nullptr;
    }
    return nullptr;
}

Value JsonConverter::jsonToValue(const cJSON* item) {
    if (cJSON_IsBool(item)) return Value(static_cast<bool>(cJSON_IsTrue(item)));
    if (cJSON_IsNumber(item)) return Value(item->valuedouble);
    if (cJSON_IsString(item)) return Value(item->valuestring);
    if (cJSON_IsArray(item)) {
        ValueVector vector;
        jsonArrayToValueVector(item, vector);
        return Value(vector);
    }
    if (cJSON_IsObject(item)) {
        ValueMap map;
        jsonObjectToValueMap(item, map);
        return Value(map);
    }
    if (cJSON_IsRaw(item) && item->valuestring) {
        // A number as valueToJson makes it.
        cJSON* parsed = cJSON_Parse(item->valuestring);
        Value value = jsonToValue(parsed);
        cJSON_Delete(parsed);
        return value;
    }
    return Value();
}

cJSON* JsonConverter::valueMapToJsonObject(const ValueMap& map) {
    cJSON* object = cJSON_CreateObject();
    if (!object) return nullptr;
    for (const auto& [key, value] : map) {
        cJSON* item = valueToJson(value);
        if (!item && value.getType() == Value::Type::INT_KEY_MAP) continue;
        if (!item || !cJSON_AddItemToObject(object, key.c_str(), item)) {
            // Out of memory: a text with members missing would lose data.
            cJSON_Delete(item);
            cJSON_Delete(object);
            return nullptr;
        }
    }
    return object;
}

void JsonConverter::jsonObjectToValueMap(const cJSON* object, ValueMap& out) {
    out.clear();
    for (const cJSON* member = object ? object->child : nullptr; member; member = member->next) {
        if (!member->string) continue;
        // emplace keeps the first of two members with the same name.
        out.emplace(member->string, jsonToValue(member));
    }
}

cJSON* JsonConverter::valueVectorToJsonArray(const ValueVector& vector) {
    cJSON* array = cJSON_CreateArray();
    if (!array) return nullptr;
    for (const Value& element : vector) {
        cJSON* item = valueToJson(element);
        if (!item && element.getType() == Value::Type::INT_KEY_MAP) continue;
        if (!item || !cJSON_AddItemToArray(array, item)) {
            cJSON_Delete(item);
            cJSON_Delete(array);
            return nullptr;
        }
    }
    return array;
}

void JsonConverter::jsonArrayToValueVector(const cJSON* array, ValueVector& out) {
    out.clear();
    for (const cJSON* element = array ? array->child : nullptr; element; element = element->next)
        out.push_back(jsonToValue(element));
}
