// Structure intersections: the key set and its children, membership, the read, text, identity and
// write rules, and the child and top-level intersections with their handles.
#include "title/framework/StructureIntersections.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "title/framework/IntersectionRules.h"
#include "title/framework/KeyIterators.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/StructureDescriptor.h"

namespace Lumaret::Implementation {

namespace {

constexpr const char kDefaultKey[] = "Default";

template <class T> void GiveBack(T* object) {
    if (object != nullptr) static_cast<Lumaret::ReferenceCount*>(object)->Release();
}

} // namespace

void StructureIntersection_base::BuildKeys() {
    if (keysBuilt_) return;
    keysBuilt_ = true;
    Lumaret::StructureDescriptor* const descriptor = GetDescriptor();
    if (descriptor == nullptr) return;
    Lumaret::ReadOnlyKeyDataIterator* const keys =
        static_cast<Lumaret::ReadOnlyKeyIterable*>(descriptor)->CreateKeyIterator();
    if (keys != nullptr) {
        do {
            const char* const name = keys->GetKey();
            if (name == nullptr) continue;
            const int32_t type = static_cast<KeyAccess::Read::Type*>(descriptor)->GetType(name);
            if (type == ValueType::kStructure && childStructures_.count(name) == 0) {
                ReadOnlyStructure* keyDescriptor = nullptr;
                int32_t identifier = -1;
                bool typed = false;
                if (descriptor->GetKeyDescriptor(name, &keyDescriptor) == Result::kOk &&
                    keyDescriptor != nullptr) {
                    typed = keyDescriptor->GetStructureType(&identifier);
                    keyDescriptor->Release();
                }
                if (typed && identifier != -1) {
                    auto* const child = new (std::nothrow) ChildStructureIntersection(this, identifier);
                    if (child != nullptr) {
                        child->SetParent(static_cast<ReportBacker*>(this), reinterpret_cast<uintptr_t>(name));
                        childStructures_[name] = child;
                    }
                }
            } else if (type == ValueType::kEnumeration && childEnumerations_.count(name) == 0) {
                auto* const child = new (std::nothrow)
                    ChildEnumerationIntersection(Locks(), static_cast<Lumaret::ReferenceCount*>(this));
                if (child != nullptr) {
                    child->SetParent(static_cast<ReportBacker*>(this), 0);
                    childEnumerations_[name] = child;
                }
            }
            keyTypes_[name] = type;
        } while (keys->Next());
        static_cast<Lumaret::ReferenceCount*>(keys)->Release();
    }
    keyNames_.clear();
    for (const auto& [name, type] : keyTypes_) keyNames_.push_back(name);
}

void StructureIntersection_base::AddMembers(Lumaret::Structure* const* first,
                                            Lumaret::Structure* const* last) {
    WriteLock lock(Locks());
    std::vector<Lumaret::Structure*> added;
    for (Lumaret::Structure* const* entry = first; entry != last; ++entry) {
        Lumaret::Structure* const structure = *entry;
        if (structure == nullptr || !members_.insert(structure).second) continue;
        memberFaces_.insert(static_cast<ReadOnlyStructure*>(structure));
        added.push_back(structure);
    }
    for (Lumaret::Structure* const structure : added) {
        for (const auto& [name, child] : childStructures_) {
            Lumaret::Structure* sub = nullptr;
            if (static_cast<KeyAccess::Read::HighLevelTypes*>(structure)->GetStructure(name, &sub) ==
                    Result::kOk &&
                sub != nullptr)
                child->AddMembers(&sub, &sub + 1);
            GiveBack(sub);
        }
        for (const auto& [name, child] : childEnumerations_) {
            Lumaret::Enumeration* enumeration = nullptr;
            if (static_cast<KeyAccess::Read::HighLevelTypes*>(structure)->GetEnumeration(
                    name, &enumeration) == Result::kOk &&
                enumeration != nullptr)
                child->AddMembers(&enumeration, &enumeration + 1);
            GiveBack(enumeration);
        }
    }
    if (!added.empty()) ReportValueChange(1);
}

void StructureIntersection_base::RemoveAllMembers(bool report) {
    WriteLock lock(Locks());
    const bool had = !members_.empty();
    memberFaces_.clear();
    members_.clear();
    for (const auto& [name, child] : childStructures_) child->RemoveAllMembers(report);
    for (const auto& [name, child] : childEnumerations_) child->ClearMembers();
    if (had && report) ReportValueChange(1);
}

void StructureIntersection_base::ReleaseAll() {
    RemoveAllMembers(false);
    memberFaces_.clear();
    for (auto& [name, child] : childStructures_) GiveBack(std::exchange(child, nullptr));
    for (auto& [name, child] : childEnumerations_) GiveBack(std::exchange(child, nullptr));
    childStructures_.clear();
    childEnumerations_.clear();
}

int32_t StructureIntersection_base::GetType(const char* key) {
    ReadLock lock(Locks());
    if (key == nullptr) return ValueType::kNone;
    const auto found = keyTypes_.find(key);
    return found != keyTypes_.end() ? found->second : ValueType::kNone;
}

int32_t StructureIntersection_base::GetStringLength(const char* key) {
    ReadLock lock(Locks());
    int32_t longest = 0;
    for (Lumaret::Structure* const member : members_)
        longest = std::max(longest, static_cast<KeyAccess::Read::String*>(member)->GetLength(key));
    return longest;
}

int32_t StructureIntersection_base::GetWStringLength(const char* key) {
    ReadLock lock(Locks());
    int32_t longest = 0;
    for (Lumaret::Structure* const member : members_)
        longest = std::max(longest, static_cast<KeyAccess::Read::WString*>(member)->GetLength(key));
    return longest;
}

template <class Write> int32_t StructureIntersection_base::ToMembers(Write write) {
    WriteOutcome outcome;
    for (Lumaret::Structure* const member : members_) outcome.Note(write(*member));
    return outcome.Answer();
}

int32_t StructureIntersection_base::AddInteger(const char* key, int32_t value) {
    WriteLock lock(Locks());
    return ToMembers([key, value](Lumaret::Structure& m) { return m.AddInteger(key, value); });
}
int32_t StructureIntersection_base::AddReal(const char* key, double value) {
    WriteLock lock(Locks());
    return ToMembers([key, value](Lumaret::Structure& m) { return m.AddReal(key, value); });
}
int32_t StructureIntersection_base::MultiplyInteger(const char* key, int32_t value) {
    WriteLock lock(Locks());
    return ToMembers([key, value](Lumaret::Structure& m) { return m.MultiplyInteger(key, value); });
}
int32_t StructureIntersection_base::MultiplyReal(const char* key, double value) {
    WriteLock lock(Locks());
    return ToMembers([key, value](Lumaret::Structure& m) { return m.MultiplyReal(key, value); });
}

int32_t StructureIntersection_base::Trigger(const char* key) {
    WriteLock lock(Locks());
    if (!Offers(key)) return Result::kNotHeld;
    return ToMembers([key](Lumaret::Structure& m) { return m.Trigger(key); });
}

Lumaret::KeyDataIterator* StructureIntersection_base::CreateKeyIterator() {
    WriteLock lock(Locks());
    if (keyNames_.empty()) return nullptr;
    return StructureKeyIterator::Create(keyNames_.data(), keyNames_.data() + keyNames_.size(),
                                        static_cast<Lumaret::Structure*>(this));
}

Lumaret::DataIterator* StructureIntersection_base::CreateIterator() {
    return CreateKeyIterator();
}

template <class T, class Read, class Same>
int32_t StructureIntersection_base::ReadRule(T* out, Read read, Same same) {
    ReadLock lock(Locks());
    if (members_.empty()) return Result::kGone;
    bool answered = false;
    T reference{};
    for (Lumaret::Structure* const member : members_) {
        T value{};
        const int32_t answer = read(*member, &value);
        if (answer == Result::kGone) continue;
        if (answer != Result::kOk) return answer;
        if (!answered) {
            answered = true;
            reference = value;
        } else if (!same(reference, value)) {
            return Result::kIndeterminate;
        }
    }
    if (!answered) return Result::kGone;
    if (out != nullptr) *out = reference;
    return Result::kOk;
}

template <class T, class Read> int32_t StructureIntersection_base::IdentityRule(T** out, Read read) {
    ReadLock lock(Locks());
    if (members_.empty()) return Result::kGone;
    bool answered = false;
    T* reference = nullptr;
    for (Lumaret::Structure* const member : members_) {
        T* value = nullptr;
        const int32_t answer = read(*member, &value);
        if (answer == Result::kGone) continue;
        if (answer != Result::kOk) {
            GiveBack(reference);
            return answer;
        }
        if (!answered) {
            answered = true;
            reference = value;
            continue;
        }
        const bool same = value == reference;
        GiveBack(value);
        if (!same) {
            GiveBack(reference);
            return Result::kIndeterminate;
        }
    }
    if (!answered) return Result::kGone;
    if (out != nullptr)
        *out = reference;
    else
        GiveBack(reference);
    return Result::kOk;
}

template <class Char, class Side, class Record>
int32_t StructureIntersection_base::TextRule(const char* key, Record* record) {
    ReadLock lock(Locks());
    if (members_.empty()) return Result::kGone;
    const int32_t length = static_cast<Side*>(this)->GetLength(key);
    const size_t room = static_cast<size_t>(std::max(length, 1));
    bool answered = false;
    std::basic_string<Char> reference;
    for (Lumaret::Structure* const member : members_) {
        std::vector<Char> scratch(room, Char{});
        Record text{static_cast<int32_t>(room), scratch.data()};
        const int32_t answer = static_cast<Side*>(member)->Get(key, &text);
        if (answer == Result::kGone) continue;
        if (answer != Result::kOk) return answer;
        scratch.back() = Char{};
        if (!answered) {
            answered = true;
            reference = scratch.data();
        } else if (reference != scratch.data()) {
            return Result::kIndeterminate;
        }
    }
    if (!answered) return Result::kGone;
    if (record == nullptr) return Result::kNoBuffer;
    record->Assign(reference.c_str());
    return Result::kOk;
}

template <class Face, class Children>
int32_t StructureIntersection_base::ChildReference(const Children& children, const char* key, Face** out,
                                                   int depth) {
    ReadLock lock(Locks());
    if (key != nullptr) {
        if (const auto found = children.find(key); found != children.end()) {
            if (found->second == nullptr) return Result::kNotSupported;
            Face* const face = static_cast<Face*>(found->second);
            if (out != nullptr) {
                static_cast<Lumaret::ReferenceCount*>(face)->AddRef();
                *out = face;
            }
            return Result::kOk;
        }
    }
    // Neither child: the key's alias, and the same request with the name it stands for.
    if (depth >= kAliasDepth) return Result::kNotSupported;
    const char* named = nullptr;
    if (static_cast<KeyAccess::Read::BasicTypes*>(this)->GetAlias(key, &named) != Result::kOk ||
        named == nullptr)
        return Result::kNotSupported;
    return ChildReference(children, named, out, depth + 1);
}

template <class Write> int32_t StructureIntersection_base::WriteRule(const char* key, Write write) {
    WriteLock lock(Locks());
    if (!Offers(key)) return Result::kNotHeld;
    if (const auto found = childStructures_.find(key); found != childStructures_.end()) {
        if (found->second == nullptr) return Result::kNotConvertible;
        Lumaret::Structure& child = *static_cast<Lumaret::Structure*>(found->second);
        const char* target = kDefaultKey;
        if (child.GetType(kDefaultKey) == ValueType::kAlias) {
            const char* named = nullptr;
            if (child.GetAlias(kDefaultKey, &named) == Result::kOk && named != nullptr) target = named;
        }
        return write(child, target) == Result::kOk ? Result::kOk : Result::kNotConvertible;
    }
    return ToMembers([key, &write](Lumaret::Structure& m) { return write(m, key); });
}

using StructureReads = MixInROKeyAccessor<StructureIntersection_base>;
using StructureWrites = MixInKeyAccessor<StructureIntersection_base>;

namespace {

template <class T> bool ValuesEqual(const T& a, const T& b) {
    return a == b;
}
bool RealsAgree(const double& reference, const double& later) {
    const double difference = reference - later;
    return difference > -1e-6 && difference < 1e-6;
}
bool NamesAgree(const char* const& reference, const char* const& later) {
    if (later == nullptr || reference == nullptr) return later == reference && later != nullptr;
    return std::strcmp(reference, later) == 0;
}

} // namespace

int32_t StructureReads::GetBoolean(const char* key, bool* out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, bool* v) { return m.GetBoolean(key, v); }, ValuesEqual<bool>);
}
int32_t StructureReads::GetInteger(const char* key, int32_t* out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, int32_t* v) { return m.GetInteger(key, v); }, ValuesEqual<int32_t>);
}
int32_t StructureReads::GetReal(const char* key, double* out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, double* v) { return m.GetReal(key, v); }, RealsAgree);
}
int32_t StructureReads::GetIdentifier(const char* key, Guid* out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, Guid* v) { return m.GetIdentifier(key, v); }, ValuesEqual<Guid>);
}
int32_t StructureReads::GetAlias(const char* key, const char** out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, const char** v) { return m.GetAlias(key, v); }, NamesAgree);
}
int32_t StructureReads::GetOpaque(const char* key, int32_t* out) {
    return ReadRule(
        out, [key](Lumaret::Structure& m, int32_t* v) { return m.GetOpaque(key, v); }, ValuesEqual<int32_t>);
}
int32_t StructureReads::Get(const char* key, char* buffer, int32_t capacity) {
    StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(key, &record);
}
int32_t StructureReads::Get(const char* key, StringBuffer* record) {
    return TextRule<char, KeyAccess::Read::String>(key, record);
}
int32_t StructureReads::Get(const char* key, char16_t* buffer, int32_t capacity) {
    WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(key, &record);
}
int32_t StructureReads::Get(const char* key, WStringBuffer* record) {
    return TextRule<char16_t, KeyAccess::Read::WString>(key, record);
}
int32_t StructureReads::GetStructure(const char* key, ReadOnlyStructure** out) {
    return ChildReference(childStructures_, key, out, 0);
}
int32_t StructureReads::GetList(const char* key, ReadOnlyList** out) {
    return IdentityRule(out, [key](Lumaret::Structure& m, ReadOnlyList** v) {
        return static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes&>(m).GetList(key, v);
    });
}
int32_t StructureReads::GetEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return ChildReference(childEnumerations_, key, out, 0);
}

int32_t StructureWrites::GetStructure(const char* key, Lumaret::Structure** out) {
    return ChildReference(childStructures_, key, out, 0);
}
int32_t StructureWrites::GetList(const char* key, Lumaret::List** out) {
    return IdentityRule(out, [key](Lumaret::Structure& m, Lumaret::List** v) {
        return static_cast<KeyAccess::Read::HighLevelTypes&>(m).GetList(key, v);
    });
}
int32_t StructureWrites::GetEnumeration(const char* key, Lumaret::Enumeration** out) {
    return ChildReference(childEnumerations_, key, out, 0);
}
int32_t StructureWrites::GetDynamicList(const char* key, Lumaret::DynamicList** out) {
    return IdentityRule(out, [key](Lumaret::Structure& m, Lumaret::DynamicList** v) {
        return static_cast<KeyAccess::Read::DynamicHighLevelTypes&>(m).GetDynamicList(key, v);
    });
}

int32_t StructureWrites::SetBoolean(const char* key, bool value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetBoolean(k, value); });
}
int32_t StructureWrites::SetInteger(const char* key, int32_t value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetInteger(k, value); });
}
int32_t StructureWrites::SetReal(const char* key, double value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetReal(k, value); });
}
int32_t StructureWrites::SetIdentifier(const char* key, Guid value) {
    return WriteRule(key,
                     [value](Lumaret::Structure& s, const char* k) { return s.SetIdentifier(k, value); });
}
int32_t StructureWrites::SetAlias(const char* key, const char* value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetAlias(k, value); });
}
int32_t StructureWrites::SetOpaque(const char* key, int32_t value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetOpaque(k, value); });
}

int32_t StructureWrites::Set(const char* key, int32_t length, const char* text) {
    const std::string measured = MeasuredText(length, text);
    const char* const given = text != nullptr ? measured.c_str() : nullptr;
    return WriteRule(key, [given](Lumaret::Structure& s, const char* k) {
        return static_cast<KeyAccess::Write::String&>(s).Set(k, given);
    });
}
int32_t StructureWrites::Set(const char* key, int32_t length, const char16_t* text) {
    const std::u16string measured = MeasuredText(length, text);
    const char16_t* const given = text != nullptr ? measured.c_str() : nullptr;
    return WriteRule(key, [given](Lumaret::Structure& s, const char* k) {
        return static_cast<KeyAccess::Write::WString&>(s).Set(k, given);
    });
}

int32_t StructureWrites::SetStructure(const char* key, ReadOnlyStructure* value) {
    WriteLock lock(Locks());
    if (!Offers(key)) return Result::kNotHeld;
    if (const auto found = childStructures_.find(key); found != childStructures_.end()) {
        StructureIntersection_base* const child = found->second;
        if (child == nullptr) return Result::kNotConvertible;
        if (value == nullptr) return Result::kBadArgument;
        WriteLock childLock(static_cast<Lumaret::ThreadSafety*>(child));
        for (const char* const name : child->KeyNames())
            CopyKeyValue(*static_cast<Lumaret::Structure*>(child), *value, name);
        return Result::kOk;
    }
    return ToMembers([key, value](Lumaret::Structure& m) { return m.SetStructure(key, value); });
}
int32_t StructureWrites::SetList(const char* key, ReadOnlyList* value) {
    return WriteRule(key, [value](Lumaret::Structure& s, const char* k) { return s.SetList(k, value); });
}
int32_t StructureWrites::SetEnumeration(const char* key, ReadOnlyEnumeration* value) {
    return WriteRule(key,
                     [value](Lumaret::Structure& s, const char* k) { return s.SetEnumeration(k, value); });
}

ChildStructureIntersection::ChildStructureIntersection(StructureIntersection_base* parent,
                                                       int32_t structureType)
    : AggregateTransactionSafety(static_cast<Lumaret::TransactionSafety*>(parent)),
      AggregateReferenceCount(static_cast<Lumaret::ReferenceCount*>(parent),
                              "ChildStructureIntersection(1)") {
    Finish(structureType);
}

ChildStructureIntersection::ChildStructureIntersection(SuperReferenceBall* owner, int32_t structureType)
    : AggregateTransactionSafety(owner != nullptr ? owner->SafetyFace() : nullptr),
      AggregateReferenceCount(owner != nullptr ? owner->CountFace() : nullptr,
                              "ChildStructureIntersection(1)") {
    Finish(structureType);
}

void ChildStructureIntersection::Finish(int32_t structureType) {
    if (structureType != -1) SetStructureType(structureType);
    BuildKeys();
}

StructureIntersectionHandle::StructureIntersectionHandle(SuperReferenceBall* owner, int32_t structureType,
                                                         Lumaret::Structure* first,
                                                         Lumaret::Structure* second,
                                                         Lumaret::Structure* third) {
    Lumaret::Structure* const given[] = {first, second, third};
    size_t leading = 0;
    while (leading < 3 && given[leading] != nullptr) ++leading;
    *this = StructureIntersectionHandle(owner, structureType, given, given + leading);
}

StructureIntersectionHandle::StructureIntersectionHandle(SuperReferenceBall* owner, int32_t structureType,
                                                         Lumaret::Structure* const* first,
                                                         Lumaret::Structure* const* last) {
    if (owner == nullptr) return; // nobody would hold the intersection
    auto* const made = new (std::nothrow) ChildStructureIntersection(owner, structureType);
    if (made == nullptr) return;
    intersection = made;
    owner->AddReference(static_cast<Lumaret::ReferenceCount*>(made));
    made->AddMembers(first, last);
    structure = static_cast<Lumaret::Structure*>(made);
}

} // namespace Lumaret::Implementation
