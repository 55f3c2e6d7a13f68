#pragma once
// Value maps to JSON text and back, through cJSON.
//
//   NONE                          <-> null
//   BYTE, INTEGER, FLOAT, DOUBLE   -> number (read back as DOUBLE)
//   BOOLEAN                       <-> true / false
//   STRING                        <-> string
//   VECTOR                        <-> array
//   MAP                           <-> object
//   INT_KEY_MAP                    -> nothing: the member or element is left out
//
// Whole numbers within +-2^53 are printed as plain integers (100000, not
// 1e+05); other numbers in the shortest form that reads back as the same double
// (a time of day keeps its fraction); NaN and infinities have no JSON form and
// are written as null. When a member name occurs twice in a
// text, the first occurrence wins.
#include <string>

#include "base/Value.h"

struct cJSON;

class JsonConverter {
public:
    // The one converter, created on first use.
    static JsonConverter* getInstance();

    // The formatted JSON text of the map, malloc'ed and zero-terminated (the
    // caller frees it with free), or null when it could not be produced.
    char* valueMapToJson(const ge::ValueMap& map);

    // The top-level object of the text; an empty map when the text is not
    // JSON or its top level is not an object.
    ge::ValueMap jsonToValueMap(const std::string& text);
    ge::ValueMap jsonToValueMap(const char* text);

    // Like jsonToValueMap, but tells a damaged text (false) from an empty
    // object (true with an empty map). `out` is cleared first.
    bool parseValueMap(const char* text, size_t length, ge::ValueMap& out);

    // One value each way. valueToJson gives null for a value that has no JSON
    // form; the caller owns (cJSON_Delete) what it returns. A number comes as
    // a raw item holding its text, which jsonToValue reads back.
    cJSON* valueToJson(const ge::Value& value);
    ge::Value jsonToValue(const cJSON* item);

    cJSON* valueMapToJsonObject(const ge::ValueMap& map);
    void jsonObjectToValueMap(const cJSON* object, ge::ValueMap& out);
    cJSON* valueVectorToJsonArray(const ge::ValueVector& vector);
    void jsonArrayToValueVector(const cJSON* array, ge::ValueVector& out);

private:
    JsonConverter() = default;
};
