/*
 * Reads values from a parsed JSON tree without tripping RapidJSON's type assertions. The getters
 * go through getSubDictionary, which answers a wrong root type, a missing key or an index out of
 * range with a shared null value. Null is itself an acceptable root, so lookups can be chained
 * without checks in between. Returned references and strings from the tree last only as long as
 * the document.
 */
#include "armature/DictionaryHelper.h"

#include "base/Utils.h"

namespace armature {

namespace {

const rapidjson::Value& nullValue() {
    // Static because callers receive a reference, which must outlive the call.
    static const rapidjson::Value kNull;
    return kNull;
}

// The number as an int, saturating at the int limits (0 for NaN).
int toInt(const rapidjson::Value& value) {
    // GetInt accepts only numbers that fit an int, so the others go through GetDouble: 3.7 becomes
    // 3.
    return value.IsInt() ? value.GetInt() : ge::utils::truncateToInt(value.GetDouble());
}

float toFloat(const rapidjson::Value& value) { return ge::utils::narrowToFloat(value.GetDouble()); }

}  // namespace

DictionaryHelper* DictionaryHelper::getInstance() {
    static DictionaryHelper instance;
    return &instance;
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, const char* key) const {
    if (!root.IsObject()) return nullValue();
    // FindMember reports a missing key through MemberEnd, where operator[] would assert.
    const auto member = root.FindMember(key);
    return member == root.MemberEnd() ? nullValue() : member->value;
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, const char* key,
                                                           int idx) const {
    return getSubDictionary(getSubDictionary(root, key), idx);
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, int idx) const {
    return checkObjectExist(root, idx) ? root[static_cast<rapidjson::SizeType>(idx)] : nullValue();
}

int DictionaryHelper::getIntValue(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value& value = getSubDictionary(root, key);
    return value.IsNumber() ? toInt(value) : def;
}

float DictionaryHelper::getFloatValue(const rapidjson::Value& root, const char* key, float def) const {
    const rapidjson::Value& value = getSubDictionary(root, key);
    return value.IsNumber() ? toFloat(value) : def;
}

bool DictionaryHelper::getBooleanValue(const rapidjson::Value& root, const char* key, bool def) const {
    const rapidjson::Value& value = getSubDictionary(root, key);
    // Only null takes the default. Any other value except true reads as false, the number 1
    // included.
    return value.IsNull() ? def : value.IsTrue();
}

const char* DictionaryHelper::getStringValue(const rapidjson::Value& root, const char* key, const char* def) const {
    const rapidjson::Value& value = getSubDictionary(root, key);
    return value.IsString() ? value.GetString() : def;
}

int DictionaryHelper::getArrayCount(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value& value = getSubDictionary(root, key);
    // An empty array gives 0, not the default.
    return value.IsArray() ? static_cast<int>(value.Size()) : def;
}

float DictionaryHelper::getFloatValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
                                               float def) const {
    const rapidjson::Value& value = getSubDictionary(root, arrayKey, idx);
    return value.IsNumber() ? toFloat(value) : def;
}

const char* DictionaryHelper::getStringValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
                                                      const char* def) const {
    const rapidjson::Value& value = getSubDictionary(root, arrayKey, idx);
    return value.IsString() ? value.GetString() : def;
}

bool DictionaryHelper::checkObjectExist(const rapidjson::Value& root, const char* key) const {
    // A key whose value is null counts as existing, though the getters return their default for
    // it.
    return root.IsObject() && root.HasMember(key);
}

bool DictionaryHelper::checkObjectExist(const rapidjson::Value& root, int idx) const {
    // The sign is tested before the cast to an unsigned type. In an array of 3, the indices 0 to 2
    // pass.
    return root.IsArray() && idx >= 0 && static_cast<rapidjson::SizeType>(idx) < root.Size();
}

}  // namespace armature
