// The typed writes of the universal key accessors: the write matrix (writer's kind by stored type
// code) and the steps every write shares.
#include "title/framework/KeyWrites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/ValueLimits.h"
#include "title/layout/DescriptorDefault.h"
#include "title/layout/KeyCopies.h"

namespace Lumaret::Implementation {

namespace {

using Kind = WrittenValue::Kind;

// A cell of the write matrix with no conversion: the current value is read, then 130.
constexpr int32_t kNoCell = std::numeric_limits<int32_t>::min();

// The writer's text: at most length - 1 characters, ending at the first terminator within them, so a
// record without terminator is never read past its count. Empty for a null text.
template <class Char> std::basic_string<Char> Bounded(const Char* text, int32_t length) {
    std::basic_string<Char> copy;
    if (text == nullptr || length <= 1) return copy;
    const auto room = static_cast<size_t>(length) - 1;
    size_t n = 0;
    while (n < room && text[n] != Char(0)) ++n;
    copy.assign(text, n);
    return copy;
}

int32_t DefaultOf(ReadOnlyStructure* structure, bool* out) {
    return structure != nullptr ? DescriptorDefault::GetBoolean(&structure, out) : Result::kNoValue;
}
int32_t DefaultOf(ReadOnlyStructure* structure, int32_t* out) {
    return structure != nullptr ? DescriptorDefault::GetInteger(&structure, out) : Result::kNoValue;
}
int32_t DefaultOf(ReadOnlyStructure* structure, double* out) {
    return structure != nullptr ? DescriptorDefault::GetReal(&structure, out) : Result::kNoValue;
}
int32_t DefaultOf(ReadOnlyStructure* structure, const char** out) {
    return structure != nullptr ? DescriptorDefault::GetName(&structure, out) : Result::kNoValue;
}

// The conversions into each scalar stored kind: 0 and the value, a conversion's failure, or kNoCell.
int32_t AsBoolean(const WrittenValue& v, bool* out) {
    switch (v.kind) {
    case Kind::kBoolean:
        *out = v.boolean;
        return Result::kOk;
    case Kind::kInteger:
        *out = v.integer != 0;
        return Result::kOk;
    case Kind::kReal:
        *out = v.real != 0.0;
        return Result::kOk;
    case Kind::kText:
        return StringToBoolean(Bounded(v.text, v.length).c_str(), out);
    case Kind::kWText:
        return WStringToBoolean(Bounded(v.wtext, v.length).c_str(), out);
    case Kind::kStructure:
        return DefaultOf(v.structure, out);
    case Kind::kEnumeration:
        return v.enumeration != nullptr ? v.enumeration->GetBoolean(out) : Result::kNoValue;
    default:
        return kNoCell;
    }
}

int32_t AsInteger(const WrittenValue& v, int32_t* out) {
    switch (v.kind) {
    case Kind::kBoolean:
        *out = v.boolean ? 1 : 0;
        return Result::kOk;
    case Kind::kInteger:
        *out = v.integer;
        return Result::kOk;
    case Kind::kReal:
        *out = FloorToLow32(v.real);
        return Result::kOk;
    case Kind::kText:
        return StringToInteger(Bounded(v.text, v.length).c_str(), out);
    case Kind::kWText:
        return WStringToInteger(Bounded(v.wtext, v.length).c_str(), out);
    case Kind::kStructure:
        return DefaultOf(v.structure, out);
    case Kind::kEnumeration:
        return v.enumeration != nullptr ? v.enumeration->GetInteger(out) : Result::kNoValue;
    default:
        return kNoCell;
    }
}

int32_t AsReal(const WrittenValue& v, double* out) {
    switch (v.kind) {
    case Kind::kBoolean:
        *out = v.boolean ? 1.0 : 0.0;
        return Result::kOk;
    case Kind::kInteger:
        *out = static_cast<double>(v.integer);
        return Result::kOk;
    case Kind::kReal:
        *out = v.real;
        return Result::kOk;
    case Kind::kText:
        return StringToReal(Bounded(v.text, v.length).c_str(), out);
    case Kind::kWText:
        return WStringToReal(Bounded(v.wtext, v.length).c_str(), out);
    case Kind::kStructure:
        return DefaultOf(v.structure, out);
    case Kind::kEnumeration:
        return v.enumeration != nullptr ? v.enumeration->GetReal(out) : Result::kNoValue;
    default:
        return kNoCell;
    }
}

int32_t AsGuid(const WrittenValue& v, Guid* out) {
    if (v.kind != Kind::kGuid) return kNoCell;
    *out = v.guid;
    return Result::kOk;
}

int32_t AsName(const WrittenValue& v, const char** out) {
    switch (v.kind) {
    case Kind::kName:
        *out = v.name;
        return Result::kOk;
    case Kind::kStructure:
        return DefaultOf(v.structure, out);
    case Kind::kEnumeration:
        return v.enumeration != nullptr ? v.enumeration->GetAlias(out) : Result::kNoValue;
    default:
        return kNoCell;
    }
}

// The value written as text into the work record (cut to its capacity - 1 characters).
template <class Record> int32_t AsText(const WrittenValue& v, Record* record) {
    constexpr bool kWide = std::is_same_v<Record, WStringBuffer>;
    switch (v.kind) {
    case Kind::kBoolean:
        if constexpr (kWide)
            return BooleanToWString(v.boolean, record);
        else
            return BooleanToString(v.boolean, record);
    case Kind::kInteger:
        if constexpr (kWide)
            return IntegerToWString(v.integer, record);
        else
            return IntegerToString(v.integer, record);
    case Kind::kReal:
        if constexpr (kWide)
            return RealToWString(v.real, record);
        else
            return RealToString(v.real, record);
    case Kind::kName:
        if constexpr (kWide)
            record->AssignFromString(v.name);
        else
            record->Assign(v.name);
        return Result::kOk;
    case Kind::kText: {
        const std::string text = Bounded(v.text, v.length);
        if constexpr (kWide)
            record->AssignFromString(text.c_str());
        else
            record->Assign(text.c_str());
        return Result::kOk;
    }
    case Kind::kWText: {
        const std::u16string text = Bounded(v.wtext, v.length);
        if constexpr (kWide)
            record->Assign(text.c_str());
        else
            WStringToString(text.c_str(), record);
        return Result::kOk;
    }
    case Kind::kStructure: {
        ReadOnlyStructure* structure = v.structure;
        if (structure == nullptr) return Result::kNoValue;
        if constexpr (kWide)
            return DescriptorDefault::GetWString(&structure, record);
        else
            return DescriptorDefault::GetString(&structure, record);
    }
    case Kind::kEnumeration:
        if (v.enumeration == nullptr) return Result::kNoValue;
        if constexpr (kWide)
            return static_cast<Access::Read::WString*>(v.enumeration)->Get(record);
        else
            return static_cast<Access::Read::String*>(v.enumeration)->Get(record);
    default:
        return kNoCell;
    }
}

// The keyed write of the writer's own kind on another structure (a stored structure's "Default").
int32_t WriteKey(Lumaret::Structure& into, const char* key, const WrittenValue& v) {
    switch (v.kind) {
    case Kind::kBoolean:
        return into.SetBoolean(key, v.boolean);
    case Kind::kInteger:
        return into.SetInteger(key, v.integer);
    case Kind::kReal:
        return into.SetReal(key, v.real);
    case Kind::kGuid:
        return into.SetIdentifier(key, v.guid);
    case Kind::kName:
        return into.SetAlias(key, v.name);
    case Kind::kIndex:
        return into.SetOpaque(key, v.integer);
    case Kind::kText:
        return static_cast<KeyAccess::Write::String&>(into).Set(key, v.length, v.text);
    case Kind::kWText:
        return static_cast<KeyAccess::Write::WString&>(into).Set(key, v.length, v.wtext);
    case Kind::kStructure:
        return into.SetStructure(key, v.structure);
    case Kind::kList:
        return into.SetList(key, v.list);
    case Kind::kEnumeration:
        return into.SetEnumeration(key, v.enumeration);
    }
    return Result::kNotConvertible;
}

// The key-less write of the writer's own kind on a stored enumeration (the index is not among them).
int32_t WriteValue(Lumaret::Enumeration& into, const WrittenValue& v) {
    switch (v.kind) {
    case Kind::kBoolean:
        return into.SetBoolean(v.boolean);
    case Kind::kInteger:
        return into.SetInteger(v.integer);
    case Kind::kReal:
        return into.SetReal(v.real);
    case Kind::kGuid:
        return into.SetIdentifier(v.guid);
    case Kind::kName:
        return into.SetAlias(v.name);
    case Kind::kText:
        return static_cast<Access::Write::String&>(into).Set(v.length, v.text);
    case Kind::kWText:
        return static_cast<Access::Write::WString&>(into).Set(v.length, v.wtext);
    case Kind::kStructure:
        return into.SetStructure(v.structure);
    case Kind::kList:
        return into.SetList(v.list);
    default:
        return Result::kNotConvertible;
    }
}

} // namespace

int32_t CopyKeyValue(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    switch (from.GetType(key)) {
    case ValueType::kBoolean:
        return CopyBooleanKey(into, from, key);
    case ValueType::kInteger:
        return CopyIntegerKey(into, from, key);
    case ValueType::kReal:
        return CopyRealKey(into, from, key);
    case ValueType::kGuid:
        return CopyGuidKey(into, from, key);
    case ValueType::kString:
        return CopyStringKey(into, from, key);
    case ValueType::kWString:
        return CopyWStringKey(into, from, key);
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return CopyStructureKey(into, from, key);
    case ValueType::kList:
    case ValueType::kListReadOnly:
    case ValueType::kListDynamic:
        return CopyListKey(into, from, key);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return CopyEnumerationKey(into, from, key);
    default:
        return Result::kNoValue;
    }
}

int32_t CopyKeyValues(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from,
                      Lumaret::ReadOnlyKeyDataIterator* keys) {
    if (keys == nullptr) return Result::kOk;
    do {
        const char* const key = keys->GetKey();
        if (key != nullptr) CopyKeyValue(into, from, key);
    } while (keys->Next());
    return Result::kOk;
}

int32_t CopyStructureValues(Lumaret::Structure* into, ReadOnlyStructure* const* from) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(into));
    if (into == nullptr || from == nullptr || *from == nullptr) return 1;
    Lumaret::KeyDataIterator* const keys = static_cast<Lumaret::KeyIterable&>(*into).CreateKeyIterator();
    CopyKeyValues(*into, **from, keys);
    ReleaseReference(keys);
    return 1;
}

int32_t CopyStructureValues(Lumaret::Structure* into, Lumaret::Structure* from) {
    ReadOnlyStructure* source = from;
    return CopyStructureValues(into, &source);
}

namespace {

// A counted object read for a write, given back when the write ends.
template <class T> class Borrowed {
public:
    Borrowed() = default;
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    ~Borrowed() { ReleaseReference(object_); }
    T** out() { return &object_; }
    T* get() const { return object_; }

private:
    T* object_ = nullptr;
};

template <class Self> void ReportChange(Self& self) {
    self.ReportValueChange(0);
}

// The steps of a scalar stored kind: the current value (120: none yet, so any converted value is a
// change); the conversion (kNoCell or a failure: 130); the comparison; the limits; the store; the
// report.
template <class T, class Self, class Read, class Convert, class Same, class Limit, class Put>
int32_t WriteScalar(Self& self, const char* key, int32_t type, const WrittenValue& v, Read read,
                    Convert convert, Same same, Limit limit, Put put) {
    T current{};
    const int32_t read_ = read(&current);
    const bool pending = read_ == Result::kIndeterminate;
    if (read_ != Result::kOk && !pending) return read_;
    T next{};
    if (convert(v, &next) != Result::kOk) return Result::kNotConvertible;
    if (!pending && same(current, next)) return Result::kOk;
    limit(&next);
    const int32_t second = type == ValueType::kBoolean ? ValueType::kTrigger : type;
    if (const int32_t stored =
            self.Store(key, type, second, [&](HeavyKeyAccessor& owner) { return put(owner, next); });
        stored != Result::kOk)
        return stored;
    ReportChange(self);
    return Result::kOk;
}

// Texts: a work buffer of the key's text length holds the current text and then the new one, so the
// new text is cut to that length - 1 characters. Every text written counts as a change.
template <class Char, class Record, class Self>
int32_t WriteText(Self& self, const char* key, int32_t type, const WrittenValue& v) {
    const int32_t length = type == ValueType::kString ? self.RawLength(key) : self.RawWLength(key);
    std::vector<Char> work(static_cast<size_t>(length > 0 ? length : 1), Char(0));
    Record record{length, work.data()};
    int32_t read_ = Result::kOk;
    if constexpr (std::is_same_v<Char, char>)
        read_ = self.RawString(key, &record);
    else
        read_ = self.RawWString(key, &record);
    if (read_ != Result::kOk && read_ != Result::kIndeterminate) return read_;
    std::fill(work.begin(), work.end(), Char(0));
    if (AsText(v, &record) != Result::kOk) return Result::kNotConvertible;
    const int32_t written = static_cast<int32_t>(std::char_traits<Char>::length(work.data())) + 1;
    const int32_t stored = self.Store(key, type, type, [&](HeavyKeyAccessor& owner) {
        if constexpr (std::is_same_v<Char, char>)
            return static_cast<KeyAccess::Write::String&>(owner).Set(key, written, work.data());
        else
            return static_cast<KeyAccess::Write::WString&>(owner).Set(key, written, work.data());
    });
    if (stored != Result::kOk) return stored;
    ReportChange(self);
    return Result::kOk;
}

// The object is already in place: the store only checks and marks the key's state.
template <class Self> int32_t StoreSameObject(Self& self, const char* key, int32_t type) {
    return self.Store(key, type, type, [](HeavyKeyAccessor&) { return static_cast<int32_t>(Result::kOk); });
}

// A stored structure: the writer's structure copies its keys in (no change of this key itself);
// any other kind is written to the structure's "Default" (or the key "Default" names).
template <class Self> int32_t WriteStructure(Self& self, const char* key, const WrittenValue& v) {
    Borrowed<Lumaret::Structure> stored;
    if (const int32_t read = self.RawStructure(key, stored.out()); read != Result::kOk) return read;
    if (stored.get() == nullptr) return Result::kNoValue;
    if (v.kind == Kind::kStructure) {
        if (v.structure == nullptr) return Result::kNotConvertible;
        CopyStructureValues(stored.get(), &v.structure);
        return Result::kOk;
    }
    const char* const target = DescriptorDefault::WrittenKey(*stored.get());
    if (WriteKey(*stored.get(), target, v) != Result::kOk) return Result::kNotConvertible;
    if (const int32_t store = StoreSameObject(self, key, ValueType::kStructure); store != Result::kOk)
        return store;
    ReportChange(self);
    return Result::kOk;
}

// A stored enumeration: the index, another enumeration of the same kind, or the key-less write of the
// writer's kind on the enumeration itself.
template <class Self> int32_t WriteEnumeration(Self& self, const char* key, const WrittenValue& v) {
    Borrowed<Lumaret::Enumeration> stored;
    if (const int32_t read = self.RawEnumeration(key, stored.out()); read != Result::kOk) return read;
    Lumaret::Enumeration* const enumeration = stored.get();
    if (enumeration == nullptr) return Result::kNoValue;
    bool changed = true;
    if (v.kind == Kind::kIndex) {
        int32_t index = 0;
        changed = !(enumeration->GetIndex(&index) == Result::kOk && index == v.integer);
        if (changed) static_cast<void>(enumeration->SetIndex(v.integer));
    } else if (v.kind == Kind::kEnumeration) {
        int32_t own = 0, given = 0;
        if (v.enumeration == nullptr || !enumeration->GetID(&own) || !v.enumeration->GetID(&given) ||
            own != given)
            return Result::kNotConvertible;
        int32_t index = 0, current = 0;
        changed = v.enumeration->GetIndex(&index) == Result::kOk &&
                  !(enumeration->GetIndex(&current) == Result::kOk && current == index);
        if (changed) static_cast<void>(enumeration->SetIndex(index));
    } else if (WriteValue(*enumeration, v) != Result::kOk) {
        return Result::kNotConvertible;
    }
    if (!changed) return Result::kOk;
    if (const int32_t store = StoreSameObject(self, key, ValueType::kEnumeration); store != Result::kOk)
        return store;
    ReportChange(self);
    return Result::kOk;
}

// Keys whose object the storage's owner keeps: written with their own kind, the object goes to the
// typed store, whose owner refuses every reference write; any other kind is refused at once.
template <class Self> int32_t WriteRefused(Self& self, const char* key, int32_t type, const WrittenValue& v) {
    if (type == ValueType::kStructureReference && v.kind == Kind::kStructure) {
        Lumaret::ReferenceCount* const held = v.structure;
        if (held != nullptr) held->AddRef();
        const int32_t answer = self.Store(key, type, type, [&](HeavyKeyAccessor& owner) {
            return static_cast<KeyAccess::Write::HighLevelTypes&>(owner).SetStructure(key, v.structure);
        });
        ReleaseReference(held);
        return answer;
    }
    if (type == ValueType::kListReadOnly && v.kind == Kind::kList) {
        Lumaret::ReferenceCount* const held = v.list;
        if (held != nullptr) held->AddRef();
        const int32_t answer = self.Store(key, type, type, [&](HeavyKeyAccessor& owner) {
            return static_cast<KeyAccess::Write::HighLevelTypes&>(owner).SetList(key, v.list);
        });
        ReleaseReference(held);
        return answer;
    }
    if (type == ValueType::kEnumerationReadOnly && v.kind == Kind::kEnumeration) {
        Lumaret::ReferenceCount* const held = v.enumeration;
        if (held != nullptr) held->AddRef();
        const int32_t answer = self.Store(key, type, type, [&](HeavyKeyAccessor& owner) {
            return static_cast<KeyAccess::Write::HighLevelTypes&>(owner).SetEnumeration(key, v.enumeration);
        });
        ReleaseReference(held);
        return answer;
    }
    return Result::kNotConvertible;
}

// Lists, dynamic lists and flags take no write: the current value is read (its failure passes, 120
// gives 130), then 130.
template <class Self> int32_t WriteNothing(Self& self, const char* key, int32_t type) {
    int32_t read = Result::kOk;
    if (type == ValueType::kList) {
        Borrowed<Lumaret::List> current;
        read = self.RawList(key, current.out());
    } else if (type == ValueType::kListDynamic) {
        Borrowed<Lumaret::DynamicList> current;
        read = self.RawDynamicList(key, current.out());
    } else {
        read = self.RawFlag(key);
    }
    return read != Result::kOk && read != Result::kIndeterminate ? read : Result::kNotConvertible;
}

template <class T> bool Equal(T a, T b) {
    return a == b;
}
bool RealsEqual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}
bool NeverEqual(const char*, const char*) {
    return false;
}
template <class T> void NoLimits(T*) {}

} // namespace

template <class C> int32_t MixInKeyAccessor<C>::Write(const char* key, const WrittenValue& v) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    auto& self = *this;
    const int32_t type = this->RawType(key);
    switch (type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return WriteScalar<bool>(
            self, key, type, v, [&](bool* out) { return this->RawBoolean(key, out); }, AsBoolean, Equal<bool>,
            NoLimits<bool>,
            [key](HeavyKeyAccessor& owner, bool value) {
                return static_cast<KeyAccess::Write::BasicTypes&>(owner).SetBoolean(key, value);
            });
    case ValueType::kInteger:
        return WriteScalar<int32_t>(
            self, key, type, v, [&](int32_t* out) { return this->RawInteger(key, out); }, AsInteger,
            Equal<int32_t>, [&](int32_t* value) { ApplyIntegerLimits(value, key, self, self); },
            [key](HeavyKeyAccessor& owner, int32_t value) {
                return static_cast<KeyAccess::Write::BasicTypes&>(owner).SetInteger(key, value);
            });
    case ValueType::kReal:
        return WriteScalar<double>(
            self, key, type, v, [&](double* out) { return this->RawReal(key, out); }, AsReal, RealsEqual,
            [&](double* value) { ApplyRealLimits(value, key, self, self); },
            [key](HeavyKeyAccessor& owner, double value) {
                return static_cast<KeyAccess::Write::BasicTypes&>(owner).SetReal(key, value);
            });
    case ValueType::kGuid:
        return WriteScalar<Guid>(
            self, key, type, v, [&](Guid* out) { return this->RawGuid(key, out); }, AsGuid, Equal<Guid>,
            NoLimits<Guid>,
            [key](HeavyKeyAccessor& owner, Guid value) {
                return static_cast<KeyAccess::Write::BasicTypes&>(owner).SetIdentifier(key, value);
            });
    case ValueType::kAlias:
        return WriteScalar<const char*>(
            self, key, type, v, [&](const char** out) { return this->RawName(key, out); }, AsName, NeverEqual,
            NoLimits<const char*>,
            [key](HeavyKeyAccessor& owner, const char* value) {
                return static_cast<KeyAccess::Write::BasicTypes&>(owner).SetAlias(key, value);
            });
    case ValueType::kString:
        return WriteText<char, StringBuffer>(self, key, type, v);
    case ValueType::kWString:
        return WriteText<char16_t, WStringBuffer>(self, key, type, v);
    case ValueType::kStructure:
        return WriteStructure(self, key, v);
    case ValueType::kEnumeration:
        return WriteEnumeration(self, key, v);
    case ValueType::kStructureReference:
    case ValueType::kListReadOnly:
    case ValueType::kEnumerationReadOnly:
        return WriteRefused(self, key, type, v);
    case ValueType::kList:
    case ValueType::kListDynamic:
    case ValueType::kFlag:
        return WriteNothing(self, key, type);
    default:
        return Result::kNoValue;
    }
}

template <class C> int32_t MixInKeyAccessor<C>::SetBoolean(const char* key, bool value) {
    WrittenValue v;
    v.kind = Kind::kBoolean;
    v.boolean = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetInteger(const char* key, int32_t value) {
    WrittenValue v;
    v.kind = Kind::kInteger;
    v.integer = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetReal(const char* key, double value) {
    WrittenValue v;
    v.kind = Kind::kReal;
    v.real = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetIdentifier(const char* key, Guid value) {
    WrittenValue v;
    v.kind = Kind::kGuid;
    v.guid = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetAlias(const char* key, const char* value) {
    WrittenValue v;
    v.kind = Kind::kName;
    v.name = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetOpaque(const char* key, int32_t value) {
    WrittenValue v;
    v.kind = Kind::kIndex;
    v.integer = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::Set(const char* key, int32_t length, const char* text) {
    WrittenValue v;
    v.kind = Kind::kText;
    v.length = text != nullptr ? length : 0;
    v.text = text;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::Set(const char* key, int32_t length, const char16_t* text) {
    WrittenValue v;
    v.kind = Kind::kWText;
    v.length = text != nullptr ? length : 0;
    v.wtext = text;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetStructure(const char* key, ReadOnlyStructure* value) {
    WrittenValue v;
    v.kind = Kind::kStructure;
    v.structure = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetList(const char* key, ReadOnlyList* value) {
    WrittenValue v;
    v.kind = Kind::kList;
    v.list = value;
    return Write(key, v);
}
template <class C> int32_t MixInKeyAccessor<C>::SetEnumeration(const char* key, ReadOnlyEnumeration* value) {
    WrittenValue v;
    v.kind = Kind::kEnumeration;
    v.enumeration = value;
    return Write(key, v);
}

template <class C>
template <class Native, class Again>
int32_t MixInKeyAccessor<C>::WritableRead(const char* key, int32_t first, int32_t second, Native native,
                                          Again again) {
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    const int32_t type = this->RawType(key);
    if (type == first || type == second) return native();
    if (const int32_t probed = Convert::Probe(*this, key); probed != Result::kOk) return probed;
    return Convert::ThroughAlias(*this, key, Result::kNotConvertible,
                                 [&again](KeyedReads&, const char* name) { return again(name); });
}

namespace {

template <class T, class Read> int32_t ReadObject(T** out, Read read) {
    T* value = nullptr;
    const int32_t answer = read(&value);
    if (answer != Result::kOk) return answer;
    if (out != nullptr) {
        *out = value;
    } else {
        ReleaseReference(value);
    }
    return Result::kOk;
}

} // namespace

template <class C> int32_t MixInKeyAccessor<C>::GetStructure(const char* key, Lumaret::Structure** out) {
    return WritableRead(
        key, ValueType::kStructure, ValueType::kStructure,
        [&] { return ReadObject(out, [&](Lumaret::Structure** v) { return this->RawStructure(key, v); }); },
        [&](const char* name) { return this->GetStructure(name, out); });
}
template <class C> int32_t MixInKeyAccessor<C>::GetList(const char* key, Lumaret::List** out) {
    return WritableRead(
        key, ValueType::kList, ValueType::kListDynamic,
        [&] {
            return ReadObject(out, [&](Lumaret::List** v) {
                if (this->RawType(key) != ValueType::kListDynamic) return this->RawList(key, v);
                Lumaret::DynamicList* dynamic = nullptr;
                const int32_t answer = this->RawDynamicList(key, &dynamic);
                *v = dynamic;
                return answer;
            });
        },
        [&](const char* name) { return this->GetList(name, out); });
}
template <class C> int32_t MixInKeyAccessor<C>::GetEnumeration(const char* key, Lumaret::Enumeration** out) {
    return WritableRead(
        key, ValueType::kEnumeration, ValueType::kEnumeration,
        [&] {
            return ReadObject(out, [&](Lumaret::Enumeration** v) { return this->RawEnumeration(key, v); });
        },
        [&](const char* name) { return this->GetEnumeration(name, out); });
}
template <class C> int32_t MixInKeyAccessor<C>::GetDynamicList(const char* key, Lumaret::DynamicList** out) {
    return WritableRead(
        key, ValueType::kListDynamic, ValueType::kListDynamic,
        [&] {
            return ReadObject(out, [&](Lumaret::DynamicList** v) { return this->RawDynamicList(key, v); });
        },
        [&](const char* name) { return this->GetDynamicList(name, out); });
}

template class MixInKeyAccessor<ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage>>>;
template class MixInKeyAccessor<
    ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>>>;

} // namespace Lumaret::Implementation
