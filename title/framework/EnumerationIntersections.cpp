// Enumeration intersections: the common index of the members, the broadcast of writes and the reads
// through the first member.
#include "title/framework/EnumerationIntersections.h"

#include <string>

#include "title/framework/IntersectionRules.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

ChildEnumerationIntersection_base::~ChildEnumerationIntersection_base() {
    ClearMembers();
}

void ChildEnumerationIntersection_base::AddMembers(Lumaret::Enumeration* const* first,
                                                   Lumaret::Enumeration* const* last) {
    for (Lumaret::Enumeration* const* entry = first; entry != last; ++entry) {
        if (*entry == nullptr) continue;
        if (!members_.insert(*entry).second) excluded_.erase(*entry);
    }
}

void ChildEnumerationIntersection_base::ClearMembers() {
    members_.clear();
    excluded_.clear();
}

Lumaret::Enumeration* ChildEnumerationIntersection_base::FirstTakingPart() const {
    for (Lumaret::Enumeration* const member : members_)
        if (TakesPart(member)) return member;
    return nullptr;
}

bool ChildEnumerationIntersection_base::GetID(int32_t* out) {
    ReadLock lock(Locks());
    if (GetIndex(nullptr) != Result::kOk || FirstTakingPart() == nullptr) return false;
    for (Lumaret::Enumeration* const member : members_)
        if (member->GetID(out)) return true;
    return false;
}

int32_t ChildEnumerationIntersection_base::GetCount() {
    int32_t largest = 0;
    for (Lumaret::Enumeration* const member : members_) {
        if (!TakesPart(member)) continue;
        const int32_t count = static_cast<Lumaret::ReadOnlyEnumerationIndex*>(member)->GetCount();
        if (count > largest) largest = count;
    }
    return largest;
}

int32_t ChildEnumerationIntersection_base::GetIndex(int32_t* out) {
    ReadLock lock(Locks());
    if (invalid_ != 0) return Result::kGone;
    bool answered = false;
    int32_t common = 0;
    for (Lumaret::Enumeration* const member : members_) {
        if (!TakesPart(member)) continue;
        int32_t index = 0;
        const int32_t answer = static_cast<Lumaret::ReadOnlyEnumerationIndex*>(member)->GetIndex(&index);
        if (answer == Result::kGone) continue;
        if (answer != Result::kOk) return answer;
        if (!answered) {
            answered = true;
            common = index;
        } else if (index != common) {
            return Result::kIndeterminate;
        }
    }
    if (!answered) return Result::kGone;
    if (out != nullptr) *out = common;
    return Result::kOk;
}

int32_t ChildEnumerationIntersection_base::SetIndex(int32_t index) {
    WriteLock lock(Locks());
    if (invalid_ != 0) return Result::kGone;
    int32_t result = Result::kGone;
    for (Lumaret::Enumeration* const member : members_) {
        if (!TakesPart(member)) continue;
        const int32_t answer = member->SetIndex(index);
        if (answer == Result::kOk)
            result = Result::kOk;
        else if (answer != Result::kGone)
            return answer;
    }
    return result;
}

int32_t ChildEnumerationIntersection_base::GetType() {
    ReadLock lock(Locks());
    Lumaret::Enumeration* const first = FirstTakingPart();
    if (GetIndex(nullptr) != Result::kOk || first == nullptr) return ValueType::kNone;
    return static_cast<Access::Read::Type*>(first)->GetType();
}

int32_t ChildEnumerationIntersection_base::GetStringLength() {
    ReadLock lock(Locks());
    Lumaret::Enumeration* const first = FirstTakingPart();
    if (GetIndex(nullptr) != Result::kOk || first == nullptr) return 0;
    return static_cast<Access::Read::String*>(first)->GetLength();
}

int32_t ChildEnumerationIntersection_base::GetWStringLength() {
    ReadLock lock(Locks());
    Lumaret::Enumeration* const first = FirstTakingPart();
    if (GetIndex(nullptr) != Result::kOk || first == nullptr) return 0;
    return static_cast<Access::Read::WString*>(first)->GetLength();
}

template <class Read> int32_t ChildEnumerationIntersection_base::FirstMemberRead(Read read) {
    ReadLock lock(Locks());
    if (invalid_ != 0) return Result::kGone;
    if (const int32_t index = GetIndex(nullptr); index != Result::kOk) return index;
    Lumaret::Enumeration* const first = FirstTakingPart();
    if (first == nullptr) return Result::kGone;
    return read(*first);
}

template <class Write> int32_t ChildEnumerationIntersection_base::Broadcast(Write write) {
    WriteLock lock(Locks());
    if (invalid_ != 0 || members_.empty()) return Result::kGone;
    WriteOutcome outcome;
    for (Lumaret::Enumeration* const member : members_)
        if (TakesPart(member)) outcome.Note(write(*member));
    return outcome.Answer();
}

int32_t ChildEnumerationIntersection_base::AddInteger(int32_t value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.AddInteger(value); });
}
int32_t ChildEnumerationIntersection_base::AddReal(double value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.AddReal(value); });
}
int32_t ChildEnumerationIntersection_base::MultiplyInteger(int32_t value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.MultiplyInteger(value); });
}
int32_t ChildEnumerationIntersection_base::MultiplyReal(double value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.MultiplyReal(value); });
}

using IntersectionReads = MixInROAccessor<ChildEnumerationIntersection_base>;
using IntersectionWrites = MixInAccessor<ChildEnumerationIntersection_base>;

int32_t IntersectionReads::GetBoolean(bool* out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetBoolean(out); });
}
int32_t IntersectionReads::GetInteger(int32_t* out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetInteger(out); });
}
int32_t IntersectionReads::GetReal(double* out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetReal(out); });
}
int32_t IntersectionReads::GetIdentifier(Guid* out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetIdentifier(out); });
}
int32_t IntersectionReads::GetAlias(const char** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetAlias(out); });
}
int32_t IntersectionReads::GetOpaque(int32_t* out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetOpaque(out); });
}
int32_t IntersectionReads::Get(char* buffer, int32_t capacity) {
    StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(&record);
}
int32_t IntersectionReads::Get(StringBuffer* record) {
    return FirstMemberRead(
        [record](Lumaret::Enumeration& m) { return static_cast<Access::Read::String&>(m).Get(record); });
}
int32_t IntersectionReads::Get(char16_t* buffer, int32_t capacity) {
    WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(&record);
}
int32_t IntersectionReads::Get(WStringBuffer* record) {
    return FirstMemberRead(
        [record](Lumaret::Enumeration& m) { return static_cast<Access::Read::WString&>(m).Get(record); });
}
int32_t IntersectionReads::GetStructure(ReadOnlyStructure** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::ReadOnlyHighLevelTypes&>(m).GetStructure(out);
    });
}
int32_t IntersectionReads::GetList(ReadOnlyList** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::ReadOnlyHighLevelTypes&>(m).GetList(out);
    });
}
int32_t IntersectionReads::GetEnumeration(ReadOnlyEnumeration** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::ReadOnlyHighLevelTypes&>(m).GetEnumeration(out);
    });
}

int32_t IntersectionWrites::GetStructure(Lumaret::Structure** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::HighLevelTypes&>(m).GetStructure(out);
    });
}
int32_t IntersectionWrites::GetList(Lumaret::List** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::HighLevelTypes&>(m).GetList(out);
    });
}
int32_t IntersectionWrites::GetEnumeration(Lumaret::Enumeration** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) {
        return static_cast<Access::Read::HighLevelTypes&>(m).GetEnumeration(out);
    });
}
int32_t IntersectionWrites::GetDynamicList(Lumaret::DynamicList** out) {
    return FirstMemberRead([out](Lumaret::Enumeration& m) { return m.GetDynamicList(out); });
}

int32_t IntersectionWrites::SetBoolean(bool value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetBoolean(value); });
}
int32_t IntersectionWrites::SetInteger(int32_t value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetInteger(value); });
}
int32_t IntersectionWrites::SetReal(double value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetReal(value); });
}
int32_t IntersectionWrites::SetIdentifier(Guid value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetIdentifier(value); });
}
int32_t IntersectionWrites::SetAlias(const char* value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetAlias(value); });
}
int32_t IntersectionWrites::SetOpaque(int32_t value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetOpaque(value); });
}

int32_t IntersectionWrites::Set(int32_t length, const char* text) {
    if (text == nullptr)
        return Broadcast([](Lumaret::Enumeration& m) {
            return static_cast<Access::Write::String&>(m).Set(static_cast<const char*>(nullptr));
        });
    const std::string measured = MeasuredText(length, text);
    return Broadcast([&measured](Lumaret::Enumeration& m) {
        return static_cast<Access::Write::String&>(m).Set(measured.c_str());
    });
}
int32_t IntersectionWrites::Set(int32_t length, const char16_t* text) {
    if (text == nullptr)
        return Broadcast([](Lumaret::Enumeration& m) {
            return static_cast<Access::Write::WString&>(m).Set(static_cast<const char16_t*>(nullptr));
        });
    const std::u16string measured = MeasuredText(length, text);
    return Broadcast([&measured](Lumaret::Enumeration& m) {
        return static_cast<Access::Write::WString&>(m).Set(measured.c_str());
    });
}
int32_t IntersectionWrites::SetStructure(ReadOnlyStructure* value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetStructure(value); });
}
int32_t IntersectionWrites::SetList(ReadOnlyList* value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetList(value); });
}
int32_t IntersectionWrites::SetEnumeration(ReadOnlyEnumeration* value) {
    return Broadcast([value](Lumaret::Enumeration& m) { return m.SetEnumeration(value); });
}

} // namespace Lumaret::Implementation
