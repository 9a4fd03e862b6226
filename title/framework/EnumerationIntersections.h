// Enumeration intersections: the enumerations of several selected objects (the members) shown as one
// enumeration. Reads answer only when every member that answers stands on the same index; writes go
// to every member. The intersection holds no reference on its members, which are ordered by address:
// the first member is the one with the lowest address.
#pragma once

#include <cstdint>
#include <set>

#include "title/framework/Aggregates.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/Enumerations.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

class ChildEnumerationIntersection_base : public virtual Lumaret::Enumeration,
                                          public virtual Lumaret::ThreadSafety,
                                          public virtual TextSides::KeylessString,
                                          public virtual TextSides::KeylessWString,
                                          public virtual ReportBackerSimple {
public:
    ChildEnumerationIntersection_base() = default;
    ChildEnumerationIntersection_base(const ChildEnumerationIntersection_base&) = delete;
    ChildEnumerationIntersection_base& operator=(const ChildEnumerationIntersection_base&) = delete;
    ~ChildEnumerationIntersection_base() override;

    // Read lock; true with the first member's identifier (excluded members asked too) when the
    // intersection's own index read succeeds.
    bool GetID(int32_t* out) override;
    // No lock: the largest count among the members that take part; 0 without any.
    int32_t GetCount() override;
    // Read lock: 150 when invalid or no member answers; 120 when two members' indexes differ; a
    // member's other failure at once; else 0 and the common index. Members answering 150 are ignored.
    int32_t GetIndex(int32_t* out) override;
    // Write lock: each member that takes part, in order; a failure other than 150 is answered at once
    // (the members asked before keep the index); 0 when one took it, else 150.
    int32_t SetIndex(int32_t index) override;
    // Read lock: the first member's answer when the own index read succeeds; -1 (type), 0 (lengths)
    // otherwise.
    int32_t GetType() override;

    int32_t AddInteger(int32_t value) override;
    int32_t AddReal(double value) override;
    int32_t MultiplyInteger(int32_t value) override;
    int32_t MultiplyReal(double value) override;

    // Each enumeration of [first, last) not yet a member becomes one (no reference taken); one that is
    // a member takes part again if it was excluded. Null entries are skipped.
    void AddMembers(Lumaret::Enumeration* const* first, Lumaret::Enumeration* const* last);
    // Empties both member sets.
    void ClearMembers();
    size_t MemberCount() const { return members_.size(); }

protected:
    int32_t GetStringLength() override;
    int32_t GetWStringLength() override;

    // The read rule of the key-less getters: read lock; 150 when invalid; the own index read's failure
    // (120, 150); 150 with no member taking part; else the first member's answer to the request.
    template <class Read> int32_t FirstMemberRead(Read read);
    // The rule of every write but SetIndex: write lock; 150 when invalid or without members; 0 when a
    // member took it, else the last failure other than 150, else 150.
    template <class Write> int32_t Broadcast(Write write);

    bool TakesPart(Lumaret::Enumeration* member) const { return excluded_.count(member) == 0; }
    Lumaret::Enumeration* FirstTakingPart() const;
    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }

    std::set<Lumaret::Enumeration*> members_;
    std::set<Lumaret::Enumeration*> excluded_;
    uint8_t invalid_ = 0;
};

// The key-less reads over the intersection: each is the first member's answer under the read rule.
// The writable-object getters of the same names belong to the writable faces below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <>
class MixInROAccessor<ChildEnumerationIntersection_base> : public virtual ChildEnumerationIntersection_base {
public:
    int32_t GetBoolean(bool* out) override;
    int32_t GetInteger(int32_t* out) override;
    int32_t GetReal(double* out) override;
    int32_t GetIdentifier(Guid* out) override;
    int32_t GetAlias(const char** out) override;
    int32_t GetOpaque(int32_t* out) override;
    int32_t Get(char* buffer, int32_t capacity) override;
    int32_t Get(StringBuffer* record) override;
    int32_t Get(char16_t* buffer, int32_t capacity) override;
    int32_t Get(WStringBuffer* record) override;
    int32_t GetStructure(ReadOnlyStructure** out) override;
    int32_t GetList(ReadOnlyList** out) override;
    int32_t GetEnumeration(ReadOnlyEnumeration** out) override;
};
#pragma GCC diagnostic pop

// The writable faces: the writable-object reads by the read rule, every write broadcast. A text
// record is measured here: at most its count - 1 characters reach each member, terminated.
template <>
class MixInAccessor<ChildEnumerationIntersection_base>
    : public virtual MixInROAccessor<ChildEnumerationIntersection_base> {
public:
    using MixInROAccessor<ChildEnumerationIntersection_base>::GetStructure;
    using MixInROAccessor<ChildEnumerationIntersection_base>::GetList;
    using MixInROAccessor<ChildEnumerationIntersection_base>::GetEnumeration;
    int32_t GetStructure(Lumaret::Structure** out) override;
    int32_t GetList(Lumaret::List** out) override;
    int32_t GetEnumeration(Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(Lumaret::DynamicList** out) override;

    int32_t SetBoolean(bool value) override;
    int32_t SetInteger(int32_t value) override;
    int32_t SetReal(double value) override;
    int32_t SetIdentifier(Guid value) override;
    int32_t SetAlias(const char* value) override;
    int32_t SetOpaque(int32_t value) override;
    using Access::Write::String::Set;
    using Access::Write::WString::Set;
    int32_t Set(int32_t length, const char* text) override;
    int32_t Set(int32_t length, const char16_t* text) override;
    int32_t SetStructure(ReadOnlyStructure* value) override;
    int32_t SetList(ReadOnlyList* value) override;
    int32_t SetEnumeration(ReadOnlyEnumeration* value) override;
};

// The intersection a structure intersection makes for an enumeration key: its locks are its parent's
// and its count is aggregated with the parent's.
class ChildEnumerationIntersection : public MixInAccessor<ChildEnumerationIntersection_base>,
                                     public AggregateThreadSafe,
                                     public AggregateReferenceCount {
public:
    // parentLocks: the parent's locks; parentCount: the parent's count (both may be null).
    ChildEnumerationIntersection(Lumaret::ThreadSafety* parentLocks, Lumaret::ReferenceCount* parentCount)
        : AggregateThreadSafe(parentLocks), AggregateReferenceCount(parentCount, "ChildEnumration") {}
};

} // namespace Lumaret::Implementation
