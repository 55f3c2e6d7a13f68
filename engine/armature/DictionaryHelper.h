#pragma once
// Lenient accessors over a parsed JSON value: a missing key, a null, or a
// value of another kind than asked for reads as absent and gives the default.
// Nothing here reads past an array.
#include <rapidjson/document.h>

namespace armature {

class DictionaryHelper {
public:
    static DictionaryHelper* getInstance();

    // The key's value, or a null value.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key) const;
    // Element idx of the array under the key, or a null value.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key, int idx) const;
    // Element idx of the array, or a null value.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, int idx) const;

    int getIntValue(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValue(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for the literal true.
    bool getBooleanValue(const rapidjson::Value& root, const char* key, bool def = false) const;
    const char* getStringValue(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
                                 float def = 0.0f) const;
    const char* getStringValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
                                        const char* def = nullptr) const;

    // The value is an object with the key.
    bool checkObjectExist(const rapidjson::Value& root, const char* key) const;
    // The value is an array with an element at idx.
    bool checkObjectExist(const rapidjson::Value& root, int idx) const;
};

}  // namespace armature
