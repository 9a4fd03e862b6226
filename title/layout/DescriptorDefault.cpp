// The structure default rule over a structure's own keyed getters.
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation::DescriptorDefault {

namespace {

// Reads or writes a structure that stands for a single value through one chosen key. The getters
// share ReadDefault and the setters share WriteDefault; each hands over a small function that does
// the typed access once the key is known. An alias under "Default" is followed by one step only,
// and the key it names is not examined for a further alias. Getters give back the structure's
// result codes with kNotHeld adjusted, setters give 2 or 0.
constexpr const char* kDefaultKey = "Default";

template <class Read> int32_t ReadDefault(ReadOnlyStructure** structure, Read read) {
    if (structure == nullptr || *structure == nullptr) return Result::kNoValue;
    ReadOnlyStructure& value = **structure;
    const char* key = kDefaultKey;
    bool followed = false;
    if (value.GetType(kDefaultKey) == ValueType::kAlias) {
        const char* named = nullptr;
        const int32_t answer = value.GetAlias(kDefaultKey, &named);
        // The type said alias but no alias is held, so the structure cannot stand for a value.
        // Other failures, or a null name, fall through to a plain read of "Default".
        if (answer == Result::kNotHeld) return Result::kNotConvertible;
        if (answer == Result::kOk && named != nullptr) {
            key = named;
            followed = true;
        }
    }
    const int32_t answer = read(value, key);
    // Only a missing "Default" becomes kNotConvertible. With an alias to "A" and no "A" in the
    // structure, the caller gets kNotHeld unchanged.
    if (!followed && answer == Result::kNotHeld) return Result::kNotConvertible;
    return answer;
}

// Tests both pointers before write runs, so the setters' functions can read *value. Just the outer
// pointer is tested: a null text or list inside it still goes to the structure.
template <class Write> int32_t WriteDefault(Lumaret::Structure** structure, const void* value, Write write) {
    if (structure == nullptr || *structure == nullptr || value == nullptr) return 0;
    Lumaret::Structure& target = **structure;
    return write(target, WrittenKey(target)) == Result::kOk ? 2 : 0;
}

} // namespace

// Unlike in ReadDefault, an alias that cannot be read is no error here: the write then goes to
// "Default" itself.
const char* WrittenKey(Lumaret::Structure& structure) {
    const char* key = kDefaultKey;
    if (structure.GetType(kDefaultKey) == ValueType::kAlias) {
        const char* named = nullptr;
        if (structure.GetAlias(kDefaultKey, &named) == Result::kOk && named != nullptr) key = named;
    }
    return key;
}

int32_t SetBoolean(Lumaret::Structure** structure, const bool* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        return s.SetBoolean(key, *value);
    });
}
int32_t SetInteger(Lumaret::Structure** structure, const int32_t* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        return s.SetInteger(key, *value);
    });
}
int32_t SetReal(Lumaret::Structure** structure, const double* value) {
    return WriteDefault(structure, value,
                        [value](Lumaret::Structure& s, const char* key) { return s.SetReal(key, *value); });
}
int32_t SetGuid(Lumaret::Structure** structure, const Guid* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        return s.SetIdentifier(key, *value);
    });
}
// With "Default" an alias to "A", setting the name "B" makes "A" an alias to "B" and leaves
// "Default" as it was.
int32_t SetName(Lumaret::Structure** structure, const char* const* value) {
    return WriteDefault(structure, value,
                        [value](Lumaret::Structure& s, const char* key) { return s.SetAlias(key, *value); });
}
int32_t SetFlag(Lumaret::Structure** structure, const int32_t* value) {
    return WriteDefault(structure, value,
                        [value](Lumaret::Structure& s, const char* key) { return s.SetOpaque(key, *value); });
}
int32_t SetString(Lumaret::Structure** structure, const char* const* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        // Narrow and wide text have their Set in separate bases; the cast picks the one meant.
        return static_cast<KeyAccess::Write::String&>(s).Set(key, *value);
    });
}
int32_t SetWString(Lumaret::Structure** structure, const char16_t* const* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        return static_cast<KeyAccess::Write::WString&>(s).Set(key, *value);
    });
}
int32_t SetList(Lumaret::Structure** structure, ReadOnlyList* const* value) {
    return WriteDefault(structure, value,
                        [value](Lumaret::Structure& s, const char* key) { return s.SetList(key, *value); });
}
int32_t SetEnumeration(Lumaret::Structure** structure, ReadOnlyEnumeration* const* value) {
    return WriteDefault(structure, value, [value](Lumaret::Structure& s, const char* key) {
        return s.SetEnumeration(key, *value);
    });
}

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
// Takes the same step as the other getters: with "Default" an alias to "A", the answer is the
// alias held under "A", not "A" itself.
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
