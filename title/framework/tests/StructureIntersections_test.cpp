// Structure intersections over writable structures of two registered test types: the key set with
// its child intersections, the read rule by value kind (first member = lowest address), texts and
// lengths, lists by identity, the write rule with its structure-key forms, membership and its reports,
// handles, an untyped intersection, the alias depth cap, and the one lock a tree of intersections
// shares with its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "title/framework/EnumerationValues.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureIntersections.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace structure_intersections_test {
namespace {

using namespace structure_testing;
using Lumaret::Implementation::KeyRecord;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
using Lumaret::Implementation::StructureIntersectionHandle;
using Lumaret::Implementation::SuperReferenceBall;
using Lumaret::Implementation::UA_Details::UniversalKeyAccessor;
using Owner = framework_testing::TransactionObject<Lumaret::Implementation::MutexThreadSafe>;
namespace ValueType = Lumaret::ValueType;

// Type identifiers of the test: the first two are registered with the structure manager, kModes
// with the enumeration manager. The values matter only in that the tables, the members and the
// intersections must use the same ones.
constexpr int32_t kOuter = 0x7F7E0001;
constexpr int32_t kInner = 0x7F7E0002;
constexpr int32_t kModes = 0x7F7E0010;

// The "Default" key is an alias whose target is the text in defaultName, so a plain value written
// to the whole structure ends up in level as long as that text says "level".
struct InnerRecord {
    double level = 0.25;
    const char* defaultName = "level";
};

// Raw storage behind one member's structure. Every member starts with the same scalar and text
// values, so a test has to change just the field it wants the members to disagree on. The name
// field holds the name of another key, and loop holds its own key's name, which makes an alias
// that never resolves.
struct OuterRecord {
    uint8_t flag = 1;
    int32_t count = 7;
    double ratio = 1.0;
    Lumaret::Guid id{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const char* name = "count";
    char text[16] = "same";
    Lumaret::ReadOnlyList* items = nullptr;
    Lumaret::Structure* inner = nullptr;
    Lumaret::Enumeration* mode = nullptr;
    int32_t extra = 3;
    const char* loop = "loop";
};

// A member's table ties each key to a value type and to the offset of its field, so a test can
// assign to the record directly and the next read through the structure sees the new value.
constexpr Lumaret::Implementation::KeyTableRow kInnerTable[] = {
    {"level", ValueType::kReal, 0, 0, offsetof(InnerRecord, level), -1},
    {"Default", ValueType::kAlias, 0, 0, offsetof(InnerRecord, defaultName), -1},
};

// "extra" and "loop" are the members' own: the intersection's type does not offer them.
constexpr Lumaret::Implementation::KeyTableRow kOuterTable[] = {
    {"flag", ValueType::kBoolean, 0, 0, offsetof(OuterRecord, flag), -1},
    {"count", ValueType::kInteger, 0, 0, offsetof(OuterRecord, count), -1},
    {"ratio", ValueType::kReal, 0, 0, offsetof(OuterRecord, ratio), -1},
    {"id", ValueType::kGuid, 0, 0, offsetof(OuterRecord, id), -1},
    {"name", ValueType::kAlias, 0, 0, offsetof(OuterRecord, name), -1},
    {"text", ValueType::kString, 16, 0, offsetof(OuterRecord, text), -1},
    {"items", ValueType::kListReadOnly, 0, 0, offsetof(OuterRecord, items), -1},
    {"inner", ValueType::kStructure, 0, 0, offsetof(OuterRecord, inner), -1},
    {"mode", ValueType::kEnumeration, 0, 0, offsetof(OuterRecord, mode), -1},
    {"extra", ValueType::kInteger, 0, 0, offsetof(OuterRecord, extra), -1},
    {"loop", ValueType::kAlias, 0, 0, offsetof(OuterRecord, loop), -1},
};

// Key records describe a type without any storage, hence no offsets. The last value is the type of
// the sub-structure under the key, -1 where there is none.
constexpr KeyRecord kInnerKeys[] = {{"level", ValueType::kReal, -1}, {"Default", ValueType::kAlias, -1}};
// This set differs from the members' table on purpose. "plain" is offered here but no member has a
// row for it, so writes to it pass the key-set check and then fail in each member. It also has no
// sub-structure type, unlike "inner", which names kInner and therefore gets a child intersection.
constexpr KeyRecord kOuterKeys[] = {
    {"flag", ValueType::kBoolean, -1},       {"count", ValueType::kInteger, -1},
    {"ratio", ValueType::kReal, -1},         {"id", ValueType::kGuid, -1},
    {"name", ValueType::kAlias, -1},         {"text", ValueType::kString, -1},
    {"items", ValueType::kListReadOnly, -1}, {"inner", ValueType::kStructure, kInner},
    {"mode", ValueType::kEnumeration, -1},   {"plain", ValueType::kStructure, -1},
};

// Safe to call before every test: the work sits in the initializer of a function-local static, so
// it runs once per process and later calls do nothing. A second run would register the same
// identifiers again.
void RegisterTypes() {
    static const bool registered = [] {
        Lumaret::StructureManager* const manager = GetLumaretEnvironment()->GetStructureManager();
        // kInner comes first, so the type that the "inner" key refers to is already registered
        // when the descriptor of kOuter is created.
        for (auto [first, last, identifier] :
             {std::tuple{std::begin(kInnerKeys), std::end(kInnerKeys), kInner},
              std::tuple{std::begin(kOuterKeys), std::end(kOuterKeys), kOuter}}) {
            Held<Lumaret::StructureDescriptor> descriptor(
                Lumaret::Implementation::CreateStructureDescriptor(nullptr, first, last, identifier));
            EXPECT_EQ(manager->Register(identifier, descriptor.get()), 0);
        }
        // Static because the element structures read their values from this record long after the
        // function has returned.
        static SampleRecord record;
        std::vector<ReadOnlyStructure*> given;
        for (int i = 0; i < 3; ++i) {
            // Element i gets its own four bytes: 100 at offset 0, 101 at offset 4, 102 at offset
            // 8. An enumeration standing on index 1 therefore reads as 101.
            record.Put(static_cast<size_t>(4 * i), int32_t{100 + i});
            Held<ReadOnlyStructure> element =
                MakeStructure(record, {{"Value", ValueType::kInteger, 0, static_cast<size_t>(4 * i)}});
            // Held gives up its reference at the end of this pass. The extra one keeps the pointer
            // stored in the vector valid until the descriptor is created from it.
            element->AddRef();
            given.push_back(element.get());
        }
        Held<Lumaret::EnumerationDescriptor> modes(Lumaret::Implementation::CreateEnumerationDescriptor(
            kModes, given.data(), given.data() + given.size(), 0));
        EXPECT_EQ(GetLumaretEnvironment()->GetEnumerationManager()->Register(kModes, modes.get()), 0);
        return true;
    }();
    (void)registered;
}

// One selected object: its records and the writable structures over them.
class Member {
public:
    // Builds from the inside out: the sub-structure and the enumeration exist and are stored in
    // the outer record before the structure over that record is created. The mode starts at index
    // 1, and each structure receives its record as a begin and end address.
    explicit Member(Owner* owner) {
        inner_ = UniversalKeyAccessor::Create(owner, &innerRecord, &innerRecord + 1, std::begin(kInnerTable),
                                              std::end(kInnerTable), kInner, nullptr, nullptr);
        outer.inner = inner_;
        outer.mode = Lumaret::Implementation::EnumerationImpl<int32_t>::Create(owner, kModes, 1, &modeValue,
                                                                               nullptr, nullptr, nullptr);
        structure_ = UniversalKeyAccessor::Create(owner, &outer, &outer + 1, std::begin(kOuterTable),
                                                  std::end(kOuterTable), kOuter, nullptr, nullptr);
    }
    // The structures point into this object's own records and the destructor releases them, so a
    // copy would read another object's storage and release the same references twice.
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    // Releases in the reverse order of creation, the outer structure before the objects its record
    // points to. The list in outer.items is not released here; a test that sets it keeps
    // ownership.
    ~Member() {
        ReleaseReference(structure_);
        ReleaseReference(outer.mode);
        ReleaseReference(inner_);
    }
    Lumaret::Structure* get() const { return structure_; }

    // Public so that tests can change values behind the structures. The pointers outer.inner and
    // outer.mode must stay as the constructor set them, since the destructor releases outer.mode
    // and the outer structure reads through both.
    InnerRecord innerRecord;
    OuterRecord outer;
    int32_t modeValue = 0;

private:
    Lumaret::Structure* inner_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

// Counts the changes that reach the top: the intersection's own (an empty path) and its children's.
class Reports : public ReportBackerSimple {
public:
    int own = 0, children = 0;
    // Overwritten by reports of either kind, so it tells about the latest change, not about the
    // latest one of the intersection itself.
    uintptr_t lastValue = 0;
    int32_t ForwardChange(ReportPath* path, uintptr_t value) override {
        (path->empty() ? own : children) += 1;
        lastValue = value;
        return 0;
    }
};

// Shared setting of the tests: three members under one owner, and a ball with a separate owner on
// which the intersections are created. Tests address the members by role, where role 0 is the
// structure with the lowest address.
class StructureIntersections : public ::testing::Test {
protected:
    // Some tests call TearDown and SetUp themselves to get fresh members and a fresh ball in the
    // middle of a test. The counts in reports_ are not reset by this and carry over.
    void SetUp() override {
        RegisterTypes();
        for (auto& member : made_) member = std::make_unique<Member>(&owner_);
        std::array<Member*, 3> order{made_[0].get(), made_[1].get(), made_[2].get()};
        // Allocation order says nothing about address order, so the roles are assigned after
        // sorting; otherwise M(0) might not be the member whose value an agreeing read gives.
        // std::less is used because a plain < on unrelated pointers has no guaranteed order.
        std::sort(order.begin(), order.end(),
                  [](Member* a, Member* b) { return std::less<Lumaret::Structure*>()(a->get(), b->get()); });
        for (size_t i = 0; i < 3; ++i) m_[i] = order[i];
        ball_ = new SuperReferenceBall(&ballOwner_, &ballOwner_, "test ball");
    }
    // Tests never release the raw pointers they get from Join and Empty; those intersections live
    // on the ball and go with it.
    void TearDown() override { static_cast<Lumaret::ReferenceCount*>(ball_)->Release(); }

    // A handle over the members in the given roles (set order), with the report counter on top.
    Lumaret::Structure* Join(std::initializer_list<int> roles, int32_t type = kOuter) {
        std::vector<Lumaret::Structure*> chosen;
        for (int role : roles) chosen.push_back(m_[static_cast<size_t>(role)]->get());
        StructureIntersectionHandle handle(ball_, type, chosen.data(), chosen.data() + chosen.size());
        // The parent is set after the handle has already added its members, so the initial
        // membership is not counted and a test starts with its counters at zero. The cross-cast is
        // needed because the handle exposes the object as a structure.
        if (handle.structure != nullptr)
            dynamic_cast<ReportBackerSimple*>(handle.structure)->SetParent(&reports_, 0);
        return handle.structure;
    }
    // An intersection of the type without members: it answers 150 to everything.
    Lumaret::Structure* Empty() {
        StructureIntersectionHandle handle(ball_, kOuter, nullptr, nullptr, nullptr);
        return handle.structure;
    }
    Member& M(size_t role) { return *m_[role]; }

    // Declared before made_, so it is destroyed after the members created under it.
    Owner owner_;
    Owner ballOwner_;
    SuperReferenceBall* ball_ = nullptr;
    Reports reports_;

private:
    // made_ owns the members in creation order, while m_ holds plain pointers to the same objects
    // in address order.
    std::array<std::unique_ptr<Member>, 3> made_;
    std::array<Member*, 3> m_{};
};

// Expects the keys sorted, not in the order of kOuterKeys, with capitals before small letters:
// "Default" precedes "level". The members' own "extra" is absent and its type is given as -1.
TEST_F(StructureIntersections, KeySetAndChildren) {
    Lumaret::Structure* const joined = Join({0, 1});
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(KeyNames(joined), (std::vector<std::string>{"count", "flag", "id", "inner", "items", "mode",
                                                          "name", "plain", "ratio", "text"}));
    EXPECT_EQ(joined->GetType("inner"), ValueType::kStructure);
    EXPECT_EQ(joined->GetType("extra"), -1);
    int32_t type = 0;
    EXPECT_TRUE(joined->GetStructureType(&type));
    EXPECT_EQ(type, kOuter);

    Held<Lumaret::ReadOnlyStructure> inner;
    ASSERT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetStructure("inner", inner.out()), 0);
    EXPECT_EQ(KeyNames(inner.get()), (std::vector<std::string>{"Default", "level"}));
    EXPECT_EQ(Read(inner.get(), "level", Target::kReal), (Answer{0, "0.25"}));
    // The child intersection is no snapshot. It asks the members' sub-structures on each read, so
    // the reference obtained earlier turns from 0.25 to the answer for differing values, 120, once
    // one of them holds 0.5.
    M(1).innerRecord.level = 0.5;
    EXPECT_EQ(Read(inner.get(), "level", Target::kReal), (Answer{120, ""}))
        << "the members' own sub-structures";
    Held<Lumaret::ReadOnlyStructure> plain;
    EXPECT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetStructure("plain", plain.out()), -40)
        << "a structure key without a type has no child, and no alias stands for it";

    Held<Lumaret::ReadOnlyEnumeration> mode;
    ASSERT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetEnumeration("mode", mode.out()), 0);
    int32_t value = 0;
    EXPECT_EQ(mode->GetInteger(&value), 0);
    EXPECT_EQ(value, 101);
    // The enumeration is live as well. Member 0 moves to index 2 and reads 102 while member 1
    // still reads 101, so the same object now answers 120.
    EXPECT_EQ(static_cast<Lumaret::Enumeration*>(M(0).outer.mode)->SetIndex(2), 0);
    EXPECT_EQ(mode->GetInteger(&value), 120);
}

// Each row sets the roles' values, reads one key through the intersection of the roles and expects
// the answer: 150 members are ignored, another failure comes at once, the first difference stops.
TEST_F(StructureIntersections, ReadRuleByKind) {
    // The set function changes the records of roles 0, 1 and 2. With withEmpty, an intersection
    // without members joins as a fourth member, which adds a participant that answers 150.
    struct Row {
        const char* what;
        void (*set)(Member&, Member&, Member&);
        const char* key;
        Target target;
        bool withEmpty;
        Answer expected;
    };
    // An array of its own, so its address differs from that of the literal "count" in the records.
    // The row using it can agree only if names are compared by their characters. Being static, it
    // needs no capture, which keeps the lambda convertible to a function pointer.
    static char same[] = "count";
    const Row rows[] = {
        {"equal integers", [](Member&, Member&, Member&) {}, "count", Target::kInteger, false, {0, "7"}},
        {"integers differ",
         [](Member&, Member& b, Member&) { b.outer.count = 8; },
         "count",
         Target::kInteger,
         false,
         {120, ""}},
        {"150 is ignored", [](Member&, Member&, Member&) {}, "count", Target::kInteger, true, {0, "7"}},
        {"reals within 1e-6: the first member's",
         [](Member& a, Member& b, Member& c) {
             // The others lie 5e-7 and 9e-7 above the first, both inside the tolerance. The answer
             // prints with 17 digits, so "1" shows that the first member's value is returned and
             // not a mean or a later one.
             a.outer.ratio = 1.0;
             b.outer.ratio = 1.0000005;
             c.outer.ratio = 1.0000009;
         },
         "ratio",
         Target::kReal,
         false,
         {0, "1"}},
        {"reals 2e-6 apart",
         [](Member&, Member& b, Member&) { b.outer.ratio = 1.000002; },
         "ratio",
         Target::kReal,
         false,
         {120, ""}},
        {"booleans differ",
         [](Member&, Member&, Member& c) { c.outer.flag = 0; },
         "flag",
         Target::kBoolean,
         false,
         {120, ""}},
        {"identifiers equal", [](Member&, Member&, Member&) {}, "id", Target::kGuid, false, {0, "1"}},
        {"identifiers differ in the last word",
         [](Member&, Member&, Member& c) { c.outer.id.data4[7] = 0; },
         "id",
         Target::kGuid,
         false,
         {120, ""}},
        {"alias names compared as text",
         [](Member&, Member& b, Member&) { b.outer.name = same; },
         "name",
         Target::kName,
         false,
         {0, "count"}},
        {"alias names differ",
         [](Member&, Member& b, Member&) { b.outer.name = "flag"; },
         "name",
         Target::kName,
         false,
         {120, ""}},
        {"another failure at once",
         [](Member&, Member& b, Member&) { std::strcpy(b.outer.text, "abc"); },
         "text",
         Target::kInteger,
         false,
         {130, ""}},
        {"the first difference stops",
         [](Member& a, Member& b, Member& c) {
             // Roles are asked in order: 5 and 6 already differ, so the answer is 120. Had the
             // third member been asked and its failure passed on, "abc" read as an integer would
             // have given 130.
             std::strcpy(a.outer.text, "5");
             std::strcpy(b.outer.text, "6");
             std::strcpy(c.outer.text, "abc");
         },
         "text",
         Target::kInteger,
         false,
         {120, ""}},
        {"a key outside the key set is still read",
         [](Member&, Member&, Member&) {},
         "extra",
         Target::kInteger,
         false,
         {0, "3"}},
        {"texts equal", [](Member&, Member&, Member&) {}, "text", Target::kText, false, {0, "same"}},
        {"texts differ",
         [](Member&, Member&, Member& c) { std::strcpy(c.outer.text, "samE"); },
         "text",
         Target::kText,
         false,
         {120, ""}},
        {"16-bit texts differ",
         [](Member&, Member&, Member& c) { std::strcpy(c.outer.text, "sa"); },
         "text",
         Target::kWText,
         false,
         {120, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from new members with default values, so no row sees the changes of the
        // one before. The roles are sorted anew, and M must be called after this point.
        TearDown();
        SetUp();
        row.set(M(0), M(1), M(2));
        std::vector<Lumaret::Structure*> chosen{M(0).get(), M(1).get(), M(2).get()};
        // The empty intersection has no role and may fall anywhere in the address order. The
        // expected answer holds in any position because its 150 is skipped.
        if (row.withEmpty) chosen.push_back(Empty());
        StructureIntersectionHandle handle(ball_, kOuter, chosen.data(), chosen.data() + chosen.size());
        EXPECT_EQ(Read(handle.structure, row.key, row.target), row.expected);
    }
    // The pointer an agreeing alias read gives is the first member's.
    Lumaret::Structure* const joined = Join({0, 1, 2});
    const char* name = nullptr;
    ASSERT_EQ(joined->GetAlias("name", &name), 0);
    EXPECT_EQ(name, M(0).outer.name);
    Lumaret::Structure* const empty = Empty();
    EXPECT_EQ(Read(empty, "count", Target::kInteger), (Answer{150, ""}));
    EXPECT_EQ(Read(empty, "text", Target::kText), (Answer{150, ""}));
    // A length has no room for an answer code, so a set without members gives 0 here where the
    // other reads give 150.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(empty)->GetLength("text"), 0);
}

TEST_F(StructureIntersections, TextLengthIsTheLongestAndTextsAreReadWhole) {
    std::strcpy(M(0).outer.text, "ab");
    std::strcpy(M(1).outer.text, "abcdefgh");
    Lumaret::Structure* const joined = Join({0, 1});
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(joined)->GetLength("text"),
              static_cast<Lumaret::KeyAccess::Read::String*>(M(1).get())->GetLength("text"));
    // "ab" is a prefix of "abcdefgh", so a comparison cut to the shorter text would wrongly agree.
    EXPECT_EQ(Read(joined, "text", Target::kText), (Answer{120, ""})) << "whole texts, not their first bytes";
    std::strcpy(M(0).outer.text, "abcdefgh");
    // A capacity of 4 leaves room for three characters and the terminator. The cut text still
    // counts as success, because the members agree.
    EXPECT_EQ(Read(joined, "text", Target::kText, 4), (Answer{0, "abc"})) << "bounded by the caller's record";
}

TEST_F(StructureIntersections, ListsAgreeByIdentity) {
    // Two lists created alike but separate, so a comparison by content could not tell them apart
    // while one by identity must.
    Lumaret::ReadOnlyList* const shared =
        Lumaret::Implementation::EnumerationDescriptorList::Create(nullptr, nullptr);
    Lumaret::ReadOnlyList* const other =
        Lumaret::Implementation::EnumerationDescriptorList::Create(nullptr, nullptr);
    M(0).outer.items = M(1).outer.items = shared;
    Lumaret::Structure* const joined = Join({0, 1});
    Held<Lumaret::ReadOnlyList> list;
    ASSERT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetList("items", list.out()), 0);
    EXPECT_EQ(list.get(), shared);
    // Storing the pointer in two records takes no reference, so the creator's one plus the one
    // held by list make 2. A reference left over from asking the second member would show up as 3.
    EXPECT_EQ(shared->GetReferenceCount(), 2) << "the caller's reference only; the extra one came back";
    // Dropped before the failing read, so that the counts of 1 checked below show that a
    // disagreement leaves no reference behind on either list.
    list.Reset();
    M(1).outer.items = other;
    EXPECT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetList("items", list.out()), 120);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(other->GetReferenceCount(), 1);
    shared->Release();
    other->Release();
}

TEST_F(StructureIntersections, WriteRule) {
    Lumaret::Structure* const joined = Join({0, 1, 2});
    EXPECT_EQ(joined->SetInteger("count", 9), 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(M(i).outer.count, 9);
    // Writes are limited to the intersection's key set even though each member has this key. Reads
    // are not, which is why the read test gets 3 for the same key.
    EXPECT_EQ(joined->SetInteger("extra", 5), 100) << "not offered";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(M(i).outer.extra, 3) << "and no member was written";
    // Takes the failure code from a member directly instead of fixing a number, since the rule
    // under test is just that the intersection passes it on.
    const int32_t alone = M(2).get()->SetInteger("plain", 1);
    ASSERT_NE(alone, 0);
    EXPECT_EQ(joined->SetInteger("plain", 1), alone) << "every member failed: the last failure";
    // The count of 3 includes the terminator, so two characters of "xyz" remain.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::String*>(joined)->Set("text", 3, "xyz"), 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_STREQ(M(i).outer.text, "xy") << "a record is read within its count";

    // A plain value into a structure key goes to the child's "Default", here an alias of "level".
    EXPECT_EQ(joined->SetReal("inner", 0.75), 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(M(i).innerRecord.level, 0.75);
    // The value is converted on its way through the alias: true arrives in the real field as 1.0.
    EXPECT_EQ(joined->SetBoolean("inner", true), 0);
    EXPECT_EQ(M(0).innerRecord.level, 1.0);
    // One member's alias now names another key, so the child intersection cannot resolve "Default"
    // to a single target and the write fails before a common key is known.
    M(1).innerRecord.defaultName = "nothing";
    EXPECT_EQ(joined->SetReal("inner", 0.5), 130) << "the members disagree on what \"Default\" stands for";

    // SetStructure copies the child's keys from the source.
    static InnerRecord source{0.125, "level"};
    Held<Lumaret::ReadOnlyStructure> from(
        Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &source, &source + 1, std::begin(kInnerTable), std::end(kInnerTable), kInner, nullptr));
    // Member 1 still has the odd "Default" text at this point, yet level is set in all three,
    // because the copy addresses the keys by name.
    EXPECT_EQ(joined->SetStructure("inner", from.get()), 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(M(i).innerRecord.level, 0.125);

    // One real member and one that answers 150. The real member's success decides the result, and
    // the count goes from 4 to 5.
    std::vector<Lumaret::Structure*> withEmpty{M(0).get(), Empty()};
    StructureIntersectionHandle half(ball_, kOuter, withEmpty.data(), withEmpty.data() + withEmpty.size());
    EXPECT_EQ(half.structure->SetInteger("count", 4), 0) << "150 ignored";
    EXPECT_EQ(half.structure->AddInteger("count", 1), 0);
    EXPECT_EQ(M(0).outer.count, 5);
    Lumaret::Structure* const empty = Empty();
    EXPECT_EQ(empty->SetInteger("count", 1), 150);
    EXPECT_EQ(empty->AddInteger("count", 1), 150);
    // An empty set would answer 150 for an offered key. Getting 100 shows that the key is checked
    // before the members are asked.
    EXPECT_EQ(empty->SetInteger("extra", 1), 100) << "the key-set check first";
    EXPECT_EQ(empty->Trigger("extra"), 100);
    EXPECT_EQ(empty->Trigger("count"), 150);
}

TEST_F(StructureIntersections, MembershipAndItsReports) {
    // Starts without members but with the report counter attached, so every later change of
    // membership is observed.
    Lumaret::Structure* const joined = Join({});
    auto& base = *dynamic_cast<Lumaret::Implementation::StructureIntersection_base*>(joined);
    // Four pointers of which two count: the null is skipped and the repeated member is taken once.
    Lumaret::Structure* const twice[] = {M(0).get(), nullptr, M(1).get(), M(0).get()};
    base.AddMembers(std::begin(twice), std::end(twice));
    EXPECT_EQ(base.MemberCount(), 2u);
    EXPECT_EQ(reports_.own, 1);
    EXPECT_EQ(reports_.lastValue, 1u);
    EXPECT_GE(reports_.children, 1) << "the child intersections report their own members";
    base.AddMembers(std::begin(twice), std::end(twice));
    EXPECT_EQ(reports_.own, 1) << "nothing new, nothing reported";
    // With false the members go silently, so the count of own reports stays at 1.
    base.RemoveAllMembers(false);
    EXPECT_EQ(base.MemberCount(), 0u);
    EXPECT_EQ(reports_.own, 1);
    // Adding again after the silent removal is a real change and makes 2; the removal with true
    // makes 3.
    base.AddMembers(std::begin(twice), std::end(twice));
    base.RemoveAllMembers(true);
    EXPECT_EQ(reports_.own, 3);
    base.RemoveAllMembers(true);
    EXPECT_EQ(reports_.own, 3) << "no members, nothing to report";
    Held<Lumaret::ReadOnlyStructure> inner;
    ASSERT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetStructure("inner", inner.out()), 0);
    EXPECT_EQ(dynamic_cast<Lumaret::Implementation::StructureIntersection_base*>(inner.get())->MemberCount(),
              0u);

    // The destroy code reports nothing and releases no member.
    base.AddMembers(std::begin(twice), std::end(twice));
    const int own = reports_.own;
    const int32_t count = M(0).get()->GetReferenceCount();
    // The reference to the child has to go before the ball does, or it would still be held while
    // the tree is destroyed.
    inner.Reset();
    TearDown();
    EXPECT_EQ(reports_.own, own);
    EXPECT_EQ(M(0).get()->GetReferenceCount(), count);
    // The fixture calls TearDown once more after the test, so it needs a new ball to release.
    SetUp();
}

TEST_F(StructureIntersections, HandlesAndAnUntypedIntersection) {
    StructureIntersectionHandle leading(ball_, kOuter, M(0).get(), M(1).get(), nullptr);
    EXPECT_EQ(leading.intersection->MemberCount(), 2u);
    // The three-pointer form stops at the first null: the two members after it are not added,
    // whereas the range form used with AddMembers skips nulls and goes on.
    StructureIntersectionHandle none(ball_, kOuter, nullptr, M(1).get(), M(2).get());
    EXPECT_EQ(none.intersection->MemberCount(), 0u);
    EXPECT_EQ(static_cast<Lumaret::Structure*>(none.intersection), none.structure);

    // With the type -1 there is no key set. Writes are therefore refused with 100 and there is
    // nothing to iterate, but reads do not consult the key set and still reach the member.
    StructureIntersectionHandle untyped(ball_, -1, M(0).get(), nullptr, nullptr);
    EXPECT_TRUE(untyped.intersection->KeyNames().empty());
    EXPECT_EQ(untyped.structure->SetInteger("count", 1), 100);
    EXPECT_EQ(static_cast<Lumaret::KeyIterable*>(untyped.structure)->CreateKeyIterator(), nullptr);
    EXPECT_FALSE(untyped.structure->GetStructureType(nullptr));
    EXPECT_EQ(Read(untyped.structure, "count", Target::kInteger), (Answer{0, "7"})) << "reads still ask";
}

// A key whose alias names itself: the reference reads stop after a bounded number of steps.
TEST_F(StructureIntersections, AliasChainsOfReferenceReadsAreBounded) {
    // Each step resolves "loop" to "loop" again. Both reads end with -40, the same answer as for a
    // structure key that has no child.
    Lumaret::Structure* const joined = Join({0, 1});
    Held<Lumaret::ReadOnlyStructure> structure;
    EXPECT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetStructure("loop", structure.out()), -40);
    Held<Lumaret::ReadOnlyEnumeration> enumeration;
    EXPECT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(joined)->GetEnumeration("loop", enumeration.out()),
              -40);
}

// A writer holding a child intersection's lock holds its parent's and every other structure of the
// owner too. Runs under ThreadSanitizer.
TEST_F(StructureIntersections, AWriterOnAChildBlocksTheWholeTree) {
    Lumaret::Structure* const joined = Join({0, 1});
    // A structure of the same ball that is unrelated to the intersection, used to show that the
    // lock covers the owner and not merely parent and child.
    static double otherRecord[4];
    Lumaret::Structure* const other = Lumaret::Implementation::CreateBallChild(
        ball_, otherRecord, otherRecord + 4, std::begin(Lumaret::Implementation::kColourKeys),
        std::end(Lumaret::Implementation::kColourKeys), 1);
    ASSERT_NE(other, nullptr);
    Held<Lumaret::Structure> child;
    ASSERT_EQ(
        static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(joined)->GetStructure("inner", child.out()),
        0);

    // The attempts run on a second thread, since the thread that holds the write lock could not
    // show that others are kept out. TryLock answers 0 instead of waiting, so join returns, and a
    // lock that was obtained is released on the thread that took it.
    auto tryReads = [&](Lumaret::LockToken* parentToken, Lumaret::LockToken* otherToken) {
        std::thread reader([&] {
            *parentToken = framework_testing::ReadSide(*joined).TryLock();
            if (*parentToken != 0) framework_testing::ReadSide(*joined).Unlock(*parentToken);
            *otherToken = framework_testing::ReadSide(*other).TryLock();
            if (*otherToken != 0) framework_testing::ReadSide(*other).Unlock(*otherToken);
        });
        reader.join();
    };
    framework_testing::Watchdog watchdog("child intersection lock");
    const Lumaret::LockToken token = framework_testing::WriteSide(*child.get()).Lock();
    ASSERT_NE(token, 0u);
    // Both start at a nonzero value, so the zeros expected below must have been written by the
    // failed attempts.
    Lumaret::LockToken parentToken = 1, otherToken = 1;
    tryReads(&parentToken, &otherToken);
    EXPECT_EQ(parentToken, 0u);
    EXPECT_EQ(otherToken, 0u);
    framework_testing::WriteSide(*child.get()).Unlock(token);
    // The same attempts after the unlock. Their success shows that the zeros before came from the
    // writer on the child and not from a lock that can never be taken.
    tryReads(&parentToken, &otherToken);
    EXPECT_NE(parentToken, 0u);
    EXPECT_NE(otherToken, 0u);
}

} // namespace
} // namespace structure_intersections_test
