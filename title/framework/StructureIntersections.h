// Structure intersections: several structures (the members) shown as one structure, read and written
// by key. The key set is the descriptor's of the intersection's structure type; a typed read answers
// only when every member that answers gives the same value, a typed write goes to every member. Each
// structure key of the key set has a child intersection over the members' sub-structures, and each
// enumeration key a child enumeration intersection over the members' enumerations. The intersection
// holds no reference on its members, which are ordered by address.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/EnumerationIntersections.h"
#include "title/framework/KeyWrites.h"
#include "title/framework/ReferenceBalls.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/WritableStructures.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

class StructureIntersection_base : public virtual Lumaret::Structure,
                                   public virtual ManagedStructure,
                                   public virtual StructureObservationViaReportBacker,
                                   public virtual ReportBackerSimple,
                                   public virtual TextSides::KeyedString,
                                   public virtual TextSides::KeyedWString,
                                   private HasDestroyCode {
public:
    StructureIntersection_base(const StructureIntersection_base&) = delete;
    StructureIntersection_base& operator=(const StructureIntersection_base&) = delete;

    // Once: the key set from the structure type's descriptor, with a child intersection for each
    // structure key whose description names a structure type and for each enumeration key.
    void BuildKeys();
    // Under the write lock: each structure of [first, last) not yet a member becomes one (nulls
    // skipped), and its sub-structures and enumerations join the children; one change (value 1) is
    // reported when anything was added.
    void AddMembers(Lumaret::Structure* const* first, Lumaret::Structure* const* last);
    // Under the write lock: no members here or in any child; one change reported when there were
    // members and report is true.
    void RemoveAllMembers(bool report);
    // The destroy code: the members dropped without a report, every child released.
    void ReleaseAll();

    // Read lock: the key's type in the key set; -1 when the key is not offered.
    int32_t GetType(const char* key) override;
    // Write lock: sent to every member (no key-set check): 0 when one took it, else the last failure
    // other than 150, else 150.
    int32_t AddInteger(const char* key, int32_t value) override;
    int32_t AddReal(const char* key, double value) override;
    int32_t MultiplyInteger(const char* key, int32_t value) override;
    int32_t MultiplyReal(const char* key, double value) override;
    // Write lock: 100 for a key not offered, else sent to every member by the same rule.
    int32_t Trigger(const char* key) override;
    // A key iterator over the key names (null for an empty key set), holding the intersection's
    // transaction lock for its life.
    Lumaret::KeyDataIterator* CreateKeyIterator() override;
    Lumaret::DataIterator* CreateIterator() override;

    size_t MemberCount() const { return members_.size(); }
    const std::vector<const char*>& KeyNames() const { return keyNames_; }

protected:
    StructureIntersection_base() = default;
    ~StructureIntersection_base() override = default;

    // Read lock: the longest of the members' lengths; 0 without members.
    int32_t GetStringLength(const char* key) override;
    int32_t GetWStringLength(const char* key) override;

    // The typed read rule: 150 without members or answers; a member's failure other than 150 at once;
    // 120 at the first value that differs from the first answer's (same decides); else 0 and the
    // first answer's value.
    template <class T, class Read, class Same> int32_t ReadRule(T* out, Read read, Same same);
    // The same with objects compared by identity: every later member's reference is given back, and
    // the first one too on disagreement or failure.
    template <class T, class Read> int32_t IdentityRule(T** out, Read read);
    // The text read rule: each member's text into a scratch record of the intersection's length.
    template <class Char, class Side, class Record> int32_t TextRule(const char* key, Record* record);
    // The write rule: 100 for a key not offered; a structure key writes the child's "Default" (its
    // alias followed), 0 or 130; else every member.
    template <class Write> int32_t WriteRule(const char* key, Write write);
    // Every member that answers: 0 when one took it, else the last failure other than 150, else 150.
    template <class Write> int32_t ToMembers(Write write);
    // The child structure or child enumeration handed out with a reference; a key that is neither is
    // read as an alias and the request made again with the name it stands for, at most kAliasDepth
    // times (-40 beyond, and when there is no alias).
    template <class Face, class Children>
    int32_t ChildReference(const Children& children, const char* key, Face** out, int depth);

    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }
    bool Offers(const char* key) const { return key != nullptr && keyTypes_.count(key) != 0; }

    static constexpr int kAliasDepth = 16;

    std::map<const char*, int32_t, CStringLess> keyTypes_;
    std::vector<const char*> keyNames_;
    bool keysBuilt_ = false;
    std::set<Lumaret::Structure*> members_;
    std::set<Lumaret::ReadOnlyStructure*> memberFaces_;
    std::map<const char*, StructureIntersection_base*, CStringLess> childStructures_;
    std::map<const char*, ChildEnumerationIntersection*, CStringLess> childEnumerations_;

private:
    void DestroyCode() override { ReleaseAll(); }
};

// The keyed reads over the members by the intersection rules.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <> class MixInROKeyAccessor<StructureIntersection_base> : public virtual StructureIntersection_base {
public:
    int32_t GetBoolean(const char* key, bool* out) override;
    int32_t GetInteger(const char* key, int32_t* out) override;
    int32_t GetReal(const char* key, double* out) override;
    int32_t GetIdentifier(const char* key, Guid* out) override;
    int32_t GetAlias(const char* key, const char** out) override;
    int32_t GetOpaque(const char* key, int32_t* out) override;
    int32_t Get(const char* key, char* buffer, int32_t capacity) override;
    int32_t Get(const char* key, StringBuffer* record) override;
    int32_t Get(const char* key, char16_t* buffer, int32_t capacity) override;
    int32_t Get(const char* key, WStringBuffer* record) override;
    int32_t GetStructure(const char* key, ReadOnlyStructure** out) override;
    int32_t GetList(const char* key, ReadOnlyList** out) override;
    int32_t GetEnumeration(const char* key, ReadOnlyEnumeration** out) override;
};
#pragma GCC diagnostic pop

// The writable faces: writable children handed out, lists by identity, and the write rule. A text
// record is measured here: at most its count - 1 characters reach each member, terminated.
template <>
class MixInKeyAccessor<StructureIntersection_base>
    : public virtual MixInROKeyAccessor<StructureIntersection_base> {
public:
    using MixInROKeyAccessor<StructureIntersection_base>::GetStructure;
    using MixInROKeyAccessor<StructureIntersection_base>::GetList;
    using MixInROKeyAccessor<StructureIntersection_base>::GetEnumeration;
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override;
    int32_t GetList(const char* key, Lumaret::List** out) override;
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList** out) override;

    int32_t SetBoolean(const char* key, bool value) override;
    int32_t SetInteger(const char* key, int32_t value) override;
    int32_t SetReal(const char* key, double value) override;
    int32_t SetIdentifier(const char* key, Guid value) override;
    int32_t SetAlias(const char* key, const char* value) override;
    int32_t SetOpaque(const char* key, int32_t value) override;
    using KeyAccess::Write::String::Set;
    using KeyAccess::Write::WString::Set;
    int32_t Set(const char* key, int32_t length, const char* text) override;
    int32_t Set(const char* key, int32_t length, const char16_t* text) override;
    // A structure key copies the source's values of the child's keys into the child.
    int32_t SetStructure(const char* key, ReadOnlyStructure* value) override;
    int32_t SetList(const char* key, ReadOnlyList* value) override;
    int32_t SetEnumeration(const char* key, ReadOnlyEnumeration* value) override;
};

// The one concrete structure intersection: no lock and no count of its own, its parent's or its
// owner's (a reference ball's) transaction safety and count instead.
class ChildStructureIntersection final : public MixInKeyAccessor<StructureIntersection_base>,
                                         public AggregateTransactionSafety,
                                         public AggregateReferenceCount {
public:
    // A child for a structure key of parent, over structure type identifier structureType.
    ChildStructureIntersection(StructureIntersection_base* parent, int32_t structureType);
    // A top-level intersection under a reference ball.
    ChildStructureIntersection(SuperReferenceBall* owner, int32_t structureType);

private:
    void Finish(int32_t structureType);
};

// How owners make and hold a top-level intersection: the intersection is held by the owner's ball.
struct StructureIntersectionHandle {
    StructureIntersection_base* intersection = nullptr;
    Lumaret::Structure* structure = nullptr; // null when the intersection could not be made

    StructureIntersectionHandle() = default;
    // Over the leading non-null structures of first, second, third.
    StructureIntersectionHandle(SuperReferenceBall* owner, int32_t structureType, Lumaret::Structure* first,
                                Lumaret::Structure* second, Lumaret::Structure* third);
    StructureIntersectionHandle(SuperReferenceBall* owner, int32_t structureType,
                                Lumaret::Structure* const* first, Lumaret::Structure* const* last);
};

} // namespace Lumaret::Implementation
