// The structure default rule over a structure's own keyed getters.
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation::DescriptorDefault {

namespace {

constexpr const char* kDefaultKey = "Default";

template <class Read> int32_t ReadDefault(ReadOnlyStructure** structure, Read read) {
    if (structure == nullptr || *structure == nullptr) return Result::kNoValue;
    ReadOnlyStructure& value = **structure;
    const char* key = kDefaultKey;
    bool followed = false;
    if (value.GetType(kDefaultKey) == ValueType::kAlias) {
        const char* named = nullptr;
        const int32_t answer = value.GetAlias(kDefaultKey, &named);
        if (answer == Result::kNotHeld) return Result::kNotConvertible;
        if (answer == Result::kOk && named != nullptr) {
            key = named;
            followed = true;
        }
    }
    const int32_t answer = read(value, key);
    if (!followed && answer == Result::kNotHeld) return Result::kNotConvertible;
    return answer;
}

} // namespace

int32_t GetBoolean(ReadOnlyStructure** structure, bool* out) {
    return ReadDefault(structure,
                       [out](ReadOnlyStructure& s, const char* key) { return s.GetBoolean(key, out); });
}
int32_t GetInteger(ReadOnlyStructure** structure, int32_t* out) {
    return ReadDefault(structure,
                       [out](ReadOnlyStructure& s, const char* key) { return s.GetInteger(key, out); });
}
int32_t GetReal(ReadOnlyStructure** structure, double* out) {
    return ReadDefault(structure,
                       [out](ReadOnlyStructure& s, const char* key) { return s.GetReal(key, out); });
}
int32_t GetName(ReadOnlyStructure** structure, const char** out) {
    return ReadDefault(structure,
                       [out](ReadOnlyStructure& s, const char* key) { return s.GetAlias(key, out); });
}
int32_t GetString(ReadOnlyStructure** structure, StringBuffer* record) {
    return ReadDefault(structure, [record](ReadOnlyStructure& s, const char* key) {
        return static_cast<KeyAccess::Read::String&>(s).Get(key, record);
    });
}
int32_t GetWString(ReadOnlyStructure** structure, WStringBuffer* record) {
    return ReadDefault(structure, [record](ReadOnlyStructure& s, const char* key) {
        return static_cast<KeyAccess::Read::WString&>(s).Get(key, record);
    });
}

} // namespace Lumaret::Implementation::DescriptorDefault
