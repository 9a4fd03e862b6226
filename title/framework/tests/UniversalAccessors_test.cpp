// The universal key accessors over plain records: creation and counts, the typed reads of both
// stacks, the limits that integer and real writes pass, the write matrix and the text reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace universal_accessors_test {
namespace {

using namespace structure_testing;
using Lumaret::Guid;
using Lumaret::Structure;
using Lumaret::Implementation::KeyModification;
using Lumaret::Implementation::KeyModificationMap;
using Lumaret::Implementation::ReportBacker;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
using Lumaret::Implementation::WrappedStructure;
using Lumaret::Implementation::UA_Details::ChildUniversalKeyAccessor;
using Lumaret::Implementation::UA_Details::UniversalKeyAccessor;
namespace ValueType = Lumaret::ValueType;

// Takes the counting interface, so that a caller's pointer converts by itself and the tests need
// no cast.
int32_t CountOf(Lumaret::ReferenceCount* object) {
    return object->GetReferenceCount();
}

// The top of a report chain: counts the changes reported to it.
class Counter : public ReportBackerSimple {
public:
    int changes = 0;
    int32_t ForwardChange(ReportPath*, uintptr_t) override { return ++changes; }
};

// A list of each writable kind; it holds no elements.
class TestList
    : public Lumaret::DynamicList,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::NotThreadSafe> {
public:
    TestList() : ReferenceCount("TestList") {}
    Lumaret::ReadOnlyDataIterator* CreateIterator() override { return nullptr; }
    Lumaret::DataIterator* CreateReadWriteIterator() override { return nullptr; }
    Lumaret::DynamicDataIterator* CreateDynamicIterator() override { return nullptr; }
    // Refuses to grow, so the list stays empty and both GetAt forms can answer -30 to any index.
    int32_t AppendElement() override { return -40; }
    int32_t GetAt(uint32_t, Lumaret::Access::Read::ReadOnlyAccessor**) override { return -30; }
    int32_t GetAt(int32_t, Lumaret::Access::Accessor**) override { return -30; }
    int32_t GetCount() override { return 0; }
};

// An enumeration of kind 0x7E00 over three elements, whose current element reads as the integer
// 10 x index and the name "element"; its value writes are refused as an enumeration refuses them.
class TestEnumeration : public Lumaret::Enumeration,
                        public Lumaret::Implementation::ReferenceCount,
                        public Lumaret::Implementation::NotThreadSafe {
public:
    // The identifier sets the kind and the index the current element. The tests vary both, to tell
    // a write of the same kind from one of another kind.
    explicit TestEnumeration(int32_t identifier = 0x7E00, int32_t index = 1)
        : ReferenceCount("TestEnumeration"), identifier_(identifier), index_(index) {}
    int32_t index_reads = 0;
    bool GetID(int32_t* out) override {
        if (out != nullptr) *out = identifier_;
        return true;
    }
    int32_t GetCount() override { return 3; }
    int32_t GetIndex(int32_t* out) override {
        ++index_reads;
        if (out != nullptr) *out = index_;
        return 0;
    }
    // Takes 0 to 2. An index outside this range answers -30 and leaves the current element as it
    // was.
    int32_t SetIndex(int32_t index) override {
        if (index < 0 || index >= 3) return -30;
        index_ = index;
        return 0;
    }
    int32_t GetType() override { return ValueType::kInteger; }
    int32_t GetBoolean(bool* out) override { return Deliver(out, index_ != 0); }
    int32_t GetInteger(int32_t* out) override { return Deliver(out, 10 * index_); }
    int32_t GetReal(double* out) override { return Deliver(out, 10.0 * index_); }
    int32_t GetIdentifier(Guid*) override { return 130; }
    int32_t GetAlias(const char** out) override { return Deliver(out, static_cast<const char*>("element")); }
    // The opaque value of an enumeration is its index, unlike the integer read, which gives ten
    // times the index.
    int32_t GetOpaque(int32_t* out) override { return GetIndex(out); }
    // Counts the terminator: "element" has seven characters, so a buffer for the whole name needs
    // 8.
    int32_t GetLength() override { return 8; }
    int32_t Get(char* buffer, int32_t capacity) override {
        // Without a buffer the capacity is set to 0 whatever the caller said, so that Assign is
        // told there is no room.
        Lumaret::StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(Lumaret::StringBuffer* record) override {
        record->Assign("element");
        return 0;
    }
    int32_t Get(char16_t* buffer, int32_t capacity) override {
        Lumaret::WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(Lumaret::WStringBuffer* record) override {
        record->Assign(u"element");
        return 0;
    }
    int32_t GetStructure(Lumaret::ReadOnlyStructure**) override { return 130; }
    int32_t GetList(Lumaret::ReadOnlyList**) override { return 130; }
    int32_t GetEnumeration(Lumaret::ReadOnlyEnumeration**) override { return 130; }
    int32_t GetStructure(Lumaret::Structure**) override { return 130; }
    int32_t GetList(Lumaret::List**) override { return 130; }
    int32_t GetEnumeration(Lumaret::Enumeration**) override { return 130; }
    int32_t GetDynamicList(Lumaret::DynamicList**) override { return 130; }
    // The value writes answer -40 here, but the write matrix expects 130 for an integer written
    // into "type"; this code is therefore not the one a caller of the accessor gets.
    int32_t SetBoolean(bool) override { return -40; }
    int32_t SetInteger(int32_t) override { return -40; }
    int32_t SetReal(double) override { return -40; }
    int32_t SetIdentifier(Guid) override { return -40; }
    int32_t SetAlias(const char*) override { return -40; }
    int32_t SetOpaque(int32_t) override { return -40; }
    using Lumaret::Access::Write::String::Set;
    using Lumaret::Access::Write::WString::Set;
    int32_t Set(int32_t, const char*) override { return -40; }
    int32_t Set(int32_t, const char16_t*) override { return -40; }
    int32_t SetStructure(Lumaret::ReadOnlyStructure*) override { return -40; }
    int32_t SetList(Lumaret::ReadOnlyList*) override { return -40; }
    int32_t SetEnumeration(Lumaret::ReadOnlyEnumeration*) override { return -40; }
    int32_t AddInteger(int32_t) override { return -40; }
    int32_t AddReal(double) override { return -40; }
    int32_t MultiplyInteger(int32_t) override { return -40; }
    int32_t MultiplyReal(double) override { return -40; }

private:
    // Writes when there is a place to write to and answers 0 in either case, so a null output is a
    // valid way to ask whether the read works.
    template <class T> static int32_t Deliver(T* out, T value) {
        if (out != nullptr) *out = value;
        return 0;
    }
    int32_t identifier_;
    int32_t index_;
};

// The record of the fixture: a key of every stored code.
struct Fields {
    // The defaults below are the starting values that the expected results are computed from, and
    // the write matrix restores them before each cell; changing one changes the expectations.
    uint8_t yes = 1;
    int32_t category = 5;
    double real = 1.0;
    Guid guid{7, 0, 0, {}};
    // Exactly full: three characters and the terminator. Longer texts written here must be cut, as
    // 12345 is to "123".
    char text[4] = "abc";
    char16_t wide[32] = u"wide";
    Lumaret::Structure* font = nullptr;
    Lumaret::ReadOnlyStructure* fixed = nullptr;
    Lumaret::List* list = nullptr;
    Lumaret::ReadOnlyList* fixedList = nullptr;
    Lumaret::DynamicList* dynamic = nullptr;
    Lumaret::Enumeration* type = nullptr;
    Lumaret::ReadOnlyEnumeration* fixedType = nullptr;
    Lumaret::Implementation::TriggerRecord go{};
    // Names another key of the same record. It is stored under the key "Value" with a capital
    // letter.
    const char* value = "category";
    int32_t opaque = 3;
    // Changed marks beside the data: byte 0 belongs to "category" and byte 1 to "real", as the
    // last column of their rows says.
    uint8_t changed[4] = {};
};

// The third column is the number of characters a text field holds, terminator included, and must
// match the array in the record. A last column of -1 means that the row has no changed mark; two
// rows have one.
const KeyTableRow kFieldsTable[] = {
    {"yes", ValueType::kBoolean, 0, 0, offsetof(Fields, yes), -1},
    {"category", ValueType::kInteger, 0, 0, offsetof(Fields, category), offsetof(Fields, changed)},
    {"real", ValueType::kReal, 0, 0, offsetof(Fields, real), offsetof(Fields, changed) + 1},
    {"guid", ValueType::kGuid, 0, 0, offsetof(Fields, guid), -1},
    {"text", ValueType::kString, 4, 0, offsetof(Fields, text), -1},
    {"wide", ValueType::kWString, 32, 0, offsetof(Fields, wide), -1},
    {"font", ValueType::kStructure, 0, 0, offsetof(Fields, font), -1},
    {"fixed", ValueType::kStructureReference, 0, 0, offsetof(Fields, fixed), -1},
    {"list", ValueType::kList, 0, 0, offsetof(Fields, list), -1},
    {"fixed list", ValueType::kListReadOnly, 0, 0, offsetof(Fields, fixedList), -1},
    {"dynamic", ValueType::kListDynamic, 0, 0, offsetof(Fields, dynamic), -1},
    {"type", ValueType::kEnumeration, 0, 0, offsetof(Fields, type), -1},
    {"fixed type", ValueType::kEnumerationReadOnly, 0, 0, offsetof(Fields, fixedType), -1},
    {"go", ValueType::kTrigger, 0, 0, offsetof(Fields, go), -1},
    {"Value", ValueType::kAlias, 0, 0, offsetof(Fields, value), -1},
    {"opaque", ValueType::kNone, 0, 0, offsetof(Fields, opaque), -1},
};

// The font: a writable structure whose "Default" is a real; the fixed structure: a read-only one.
struct Inner {
    // Stored under the key "Default". A structure key read or written as a number goes to this
    // value, so "font" reads as 2.5.
    double fallback = 2.5;
    int32_t size = 12;
};
const KeyTableRow kInnerTable[] = {
    {"Default", ValueType::kReal, 0, 0, offsetof(Inner, fallback), -1},
    {"size", ValueType::kInteger, 0, 0, offsetof(Inner, size), -1},
};

// The fixture's accessors over one record: the universal accessor (read-write stack) and the
// stand-alone accessor (read-only stack), with a flag "bold".
class Universal : public ::testing::Test {
protected:
    // Builds two accessors over the same fields_, so what the read-write one stores can be read
    // back through the read-only one. The inner structures likewise share inner_, so a write
    // through the font also shows through "fixed".
    void SetUp() override {
        font_ = UniversalKeyAccessor::Create(nullptr, &inner_, &inner_ + 1, std::begin(kInnerTable),
                                             std::end(kInnerTable), -1, nullptr, nullptr);
        fixed_ = Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &inner_, &inner_ + 1, std::begin(kInnerTable), std::end(kInnerTable), -1, nullptr);
        fields_.font = font_;
        fields_.fixed = fixed_;
        // One list and one enumeration serve both the writable and the read-only keys, so the
        // count check in TearDown covers the reads of all of these keys at once.
        fields_.list = &list_;
        fields_.fixedList = &list_;
        fields_.dynamic = &list_;
        fields_.type = &type_;
        fields_.fixedType = &type_;
        rw_ = UniversalKeyAccessor::Create(nullptr, &fields_, &fields_ + 1, std::begin(kFieldsTable),
                                           std::end(kFieldsTable), -1, kFlags, &modified_);
        ro_ = Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &fields_, &fields_ + 1, std::begin(kFieldsTable), std::end(kFieldsTable), -1, kFlags);
        ASSERT_NE(rw_, nullptr);
        ASSERT_NE(ro_, nullptr);
        // The read-write accessor reports to the counter; the read-only one is not linked, as it
        // has no change to report.
        static_cast<ReportBacker*>(rw_)->SetParent(&counter_, 0);
    }
    void TearDown() override {
        // The outer accessors go first, while the structures, the list and the enumeration that
        // their record points to are still alive.
        ReleaseReference(rw_);
        ReleaseReference(ro_);
        ReleaseReference(font_);
        ReleaseReference(fixed_);
        // The list and the enumeration are members whose first reference is not released, so a
        // count of 1 means balance; any other count shows a reference kept or given back once too
        // often.
        EXPECT_EQ(type_.GetReferenceCount(), 1) << "every reference a read or write took came back";
        EXPECT_EQ(list_.GetReferenceCount(), 1);
    }
    static void ReleaseReference(Lumaret::ReferenceCount* object) { Lumaret::ReleaseReference(object); }

    // A null entry ends the flag list. The flag has no row in the table and no field in the
    // record.
    static constexpr const char* kFlags[] = {"bold", nullptr};
    Inner inner_;
    Fields fields_;
    uint8_t modified_ = 0;
    TestList list_;
    TestEnumeration type_;
    WrappedStructure* font_ = nullptr;
    Lumaret::ReadOnlyStructure* fixed_ = nullptr;
    WrappedStructure* rw_ = nullptr;
    Lumaret::ReadOnlyStructure* ro_ = nullptr;
    Counter counter_;
};

// --- Creation -------------------------------------------------------------------------------------

// The text style record: wide names, the category, two flags, the enumeration and the font.
struct StyleRecord {
    char16_t name[64] = {};
    char16_t family[32] = {};
    char16_t style[32] = {};
    int32_t category = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    Lumaret::Enumeration* type = nullptr;
    Lumaret::Structure* font = nullptr;
    // The mark of the "name" row alone; the other rows have none, so writing them must leave this
    // byte at 0.
    uint8_t nameChanged = 0;
};
const KeyTableRow kStyleTable[] = {
    {"name", ValueType::kWString, 64, 0, offsetof(StyleRecord, name), offsetof(StyleRecord, nameChanged)},
    {"family", ValueType::kWString, 32, 0, offsetof(StyleRecord, family), -1},
    {"style", ValueType::kWString, 32, 0, offsetof(StyleRecord, style), -1},
    {"category", ValueType::kInteger, 0, 0, offsetof(StyleRecord, category), -1},
    {"bold", ValueType::kBoolean, 0, 0, offsetof(StyleRecord, bold), -1},
    {"italic", ValueType::kBoolean, 0, 0, offsetof(StyleRecord, italic), -1},
    {"type", ValueType::kEnumeration, 0, 0, offsetof(StyleRecord, type), -1},
    {"font", ValueType::kStructure, 0, 0, offsetof(StyleRecord, font), -1},
};

TEST(UniversalCreation, TheStyleTableTypesCutsAndMarks) {
    StyleRecord style;
    uint8_t modified = 0;
    Held<WrappedStructure> writable(UniversalKeyAccessor::Create(
        nullptr, &style, &style + 1, std::begin(kStyleTable), std::end(kStyleTable), -1, nullptr, &modified));
    ASSERT_NE(writable.get(), nullptr);
    EXPECT_EQ(writable->GetType("bold"), ValueType::kBoolean);
    EXPECT_EQ(writable->GetType("font"), ValueType::kStructure);
    EXPECT_EQ(writable->GetType("Bold"), -1) << "names are case-sensitive";
    EXPECT_EQ(writable->GetType("weight"), -1);

    // The field was 0, so this is a real change. It sets the byte of the whole record, although
    // the row has no mark of its own.
    EXPECT_EQ(writable->SetBoolean("bold", true), 0);
    EXPECT_EQ(style.bold, 1);
    EXPECT_EQ(modified, 1) << "a row without changed mark still sets the record's modified byte";
    EXPECT_EQ(style.nameChanged, 0);

    const std::u16string hundred(100, u'x');
    // The cast picks the 16-bit write face. Cutting is not an error: a hundred characters go into
    // a field of 64 and the answer is still 0.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::WString*>(writable.get())->Set("name", hundred.c_str()),
              0);
    EXPECT_EQ(std::u16string(style.name), std::u16string(63, u'x')) << "63 characters and a terminator";
    EXPECT_EQ(style.nameChanged, 1);
}

TEST(UniversalCreation, TheStandAloneAccessorHasNoWriteFace) {
    StyleRecord style;
    Held<Lumaret::ReadOnlyStructure> readOnly(
        Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &style, &style + 1, std::begin(kStyleTable), std::end(kStyleTable), 0x2E, nullptr));
    ASSERT_NE(readOnly.get(), nullptr);
    // The missing write faces are a matter of the class and not of a run-time refusal, so a caller
    // that holds this structure cannot reach a write by a dynamic cast.
    EXPECT_EQ(dynamic_cast<Lumaret::Structure*>(readOnly.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Lumaret::KeyAccess::Write::BasicTypes*>(readOnly.get()), nullptr);
    int32_t type = 0;
    EXPECT_TRUE(readOnly->GetStructureType(&type));
    EXPECT_EQ(type, 0x2E);
    Held<WrappedStructure> untyped(UniversalKeyAccessor::Create(
        nullptr, &style, &style + 1, std::begin(kStyleTable), std::end(kStyleTable), -1, nullptr, nullptr));
    // With no type there is nothing to deliver, so a null output is allowed.
    EXPECT_FALSE(untyped->GetStructureType(nullptr)) << "identifier -1: none";
}

// A child's further references hold its owning aggregate too; its last release leaves the owner's
// count alone, and its locks are the owner's.
TEST(UniversalCreation, AChildCountsWithItsOwnerAndLocksWithIt) {
    StyleRecord style;
    auto* const owner = new framework_testing::TransactionObject<Lumaret::Implementation::MutexThreadSafe>;
    // The owner is passed in two roles, and the creation takes no reference on it: its count is
    // still 1 afterwards.
    WrappedStructure* const child =
        ChildUniversalKeyAccessor::Create(owner, owner, &style, &style + 1, std::begin(kStyleTable),
                                          std::end(kStyleTable), -1, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(CountOf(owner), 1);
    // The second reference to the child is the first one passed on to the owner, which keeps the
    // aggregate alive for whoever else holds the child.
    child->AddRef();
    EXPECT_EQ(CountOf(owner), 2);
    child->Release();
    EXPECT_EQ(CountOf(owner), 1);
    {
        // Locks the child but asks the owner for the depth, which proves that the two share one
        // lock.
        Lumaret::Implementation::WriteLock lock(static_cast<Lumaret::ThreadSafety*>(child));
        EXPECT_EQ(owner->Inspect().writeDepth, 1) << "the child's write lock is the owner's";
    }
    EXPECT_EQ(child->SetInteger("category", 4), 0);
    EXPECT_EQ(style.category, 4);
    // The last reference to the child was not counted on the owner, so releasing it must not lower
    // the owner's count.
    child->Release();
    EXPECT_EQ(CountOf(owner), 1);
    // The owner goes last, since the child's locks and further references rest on it.
    static_cast<Lumaret::ReferenceCount*>(owner)->Release();
}

TEST(UniversalCreation, ATableThatDoesNotFitItsRecordMakesNothing) {
    StyleRecord style;
    // A real takes 8 bytes but starts 4 bytes before the end of the record, so its second half
    // would lie outside.
    const KeyTableRow beyond[] = {{"far", ValueType::kReal, 0, 0, sizeof(StyleRecord) - 4, -1}};
    const KeyTableRow unnamed[] = {{nullptr, ValueType::kInteger, 0, 0, 0, -1}};
    // The value itself fits, but the mark's offset equals the record's size, which is one byte
    // past the last valid place.
    const KeyTableRow markBeyond[] = {{"near", ValueType::kInteger, 0, 0, 0, sizeof(StyleRecord)}};
    // Each of the three tables has one row with one fault, so a null answer can be put down to
    // that fault. All three ways of creation must check it.
    for (const KeyTableRow* row : {beyond, unnamed, markBeyond}) {
        EXPECT_EQ(Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
                      &style, &style + 1, row, row + 1, -1, nullptr),
                  nullptr);
        EXPECT_EQ(
            UniversalKeyAccessor::Create(nullptr, &style, &style + 1, row, row + 1, -1, nullptr, nullptr),
            nullptr);
        EXPECT_EQ(ChildUniversalKeyAccessor::Create(nullptr, nullptr, &style, &style + 1, row, row + 1, -1,
                                                    nullptr, nullptr),
                  nullptr);
    }
}

// Over values anywhere in memory: "Max" is read as the real 10.0 and, rounded down, as the integer 10.
TEST(UniversalCreation, OverATableTheMaximumReadsAsARealAndAnInteger) {
    // Static, because the table holds the addresses of these values and not offsets into a record.
    static const double kMin = 0.1, kMax = 10.0, kDefault = 1.0;
    const KeyTableRow table[] = {
        {"Min", ValueType::kReal, 0, 0, reinterpret_cast<std::uintptr_t>(&kMin), 0},
        {"Max", ValueType::kReal, 0, 0, reinterpret_cast<std::uintptr_t>(&kMax), 0},
        {"Default", ValueType::kReal, 0, 0, reinterpret_cast<std::uintptr_t>(&kDefault), 0},
    };
    Held<Lumaret::ReadOnlyStructure> limits(
        Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
            std::begin(table), std::end(table), -1, nullptr));
    ASSERT_NE(limits.get(), nullptr);
    EXPECT_EQ(Read(limits.get(), "Max", Target::kReal), (Answer{0, "10"}));
    EXPECT_EQ(Read(limits.get(), "Max", Target::kInteger), (Answer{0, "10"}));
    // 0.1 is rounded down to 0, the same rule that turns 10.0 into 10.
    EXPECT_EQ(Read(limits.get(), "Min", Target::kInteger), (Answer{0, "0"}));
}

// --- Reads ----------------------------------------------------------------------------------------

// The groups of the read pattern, by the kind they ask for.
enum class Group { kBoolean, kInteger, kReal, kGuid, kAlias, kOpaque, kStructure, kList, kEnumeration };

// Answers with the code of the read alone. A returned object goes into a Held that gives its
// reference back on return, which the count check in TearDown depends on.
int32_t ReadGroup(Lumaret::ReadOnlyStructure* structure, const char* key, Group group) {
    switch (group) {
    case Group::kBoolean: {
        bool value = false;
        return structure->GetBoolean(key, &value);
    }
    case Group::kInteger: {
        int32_t value = 0;
        return structure->GetInteger(key, &value);
    }
    case Group::kReal: {
        double value = 0;
        return structure->GetReal(key, &value);
    }
    case Group::kGuid: {
        Guid value{};
        return structure->GetIdentifier(key, &value);
    }
    case Group::kAlias: {
        const char* value = nullptr;
        return structure->GetAlias(key, &value);
    }
    case Group::kOpaque: {
        int32_t value = 0;
        return structure->GetOpaque(key, &value);
    }
    case Group::kStructure: {
        Held<Lumaret::ReadOnlyStructure> value;
        return structure->GetStructure(key, value.out());
    }
    case Group::kList: {
        Held<Lumaret::ReadOnlyList> value;
        return structure->GetList(key, value.out());
    }
    case Group::kEnumeration: {
        Held<Lumaret::ReadOnlyEnumeration> value;
        return structure->GetEnumeration(key, value.out());
    }
    }
    return 0;
}

// Every cell of the read-only groups on both stacks, the codes written from the cell rules: native
// and converted cells give 0 (or the conversion's code), alias-only cells 130 for a key that is no
// alias; "Value" names "category", so alias-only cells of "Value" answer as "category" does, and an
// enumeration names its current element, which the structure does not hold.
TEST_F(Universal, EveryReadOnlyGroupAnswersItsCellsOnBothStacks) {
    struct Row {
        const char* key;
        // boolean, integer, real, identifier, alias, opaque, structure, list, enumeration
        int32_t codes[9];
    };
    // The nine codes stand in the order of Group, because the loop turns the column number into a
    // group; a new or moved enumerator needs the same change in every row.
    const Row rows[] = {
        {"yes", {0, 0, 0, 130, 130, 130, 130, 130, 130}},
        {"category", {0, 0, 0, 130, 130, 130, 130, 130, 130}},
        {"real", {0, 0, 0, 130, 130, 130, 130, 130, 130}},
        {"guid", {130, 130, 130, 0, 130, 130, 130, 130, 130}},
        {"text", {130, 130, 130, 130, 130, 130, 130, 130, 130}}, // "abc": no truth word, no number
        {"wide", {130, 130, 130, 130, 130, 130, 130, 130, 130}},
        {"font", {0, 0, 0, 130, 130, 130, 0, 130, 130}}, // "Default" is a real: no name
        {"fixed", {0, 0, 0, 130, 130, 130, 0, 130, 130}},
        {"list", {130, 130, 130, 130, 130, 130, 130, 0, 130}},
        {"fixed list", {130, 130, 130, 130, 130, 130, 130, 0, 130}},
        {"dynamic", {130, 130, 130, 130, 130, 130, 130, 0, 130}},
        // An enumeration's name is its element's: the alias route re-issues on "element", unknown.
        {"type", {0, 0, 0, -1, 0, 0, -1, -1, 0}},
        {"fixed type", {0, 0, 0, -1, 0, 0, -1, -1, 0}},
        {"go", {0, 0, 0, 130, 130, 130, 130, 130, 130}},
        {"bold", {0, 130, 130, 130, 130, 130, 130, 130, 130}},
        {"Value", {0, 0, 0, 130, 0, 130, 130, 130, 130}},
        {"opaque", {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"missing", {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    int cells = 0;
    for (const Row& row : rows) {
        for (int g = 0; g < 9; ++g) {
            const auto group = static_cast<Group>(g);
            // Both stacks read the same record and must give the same code, so one table of
            // expectations serves for the two.
            EXPECT_EQ(ReadGroup(rw_, row.key, group), row.codes[g])
                << row.key << " group " << g << " (read-write)";
            EXPECT_EQ(ReadGroup(ro_, row.key, group), row.codes[g])
                << row.key << " group " << g << " (read-only)";
            ++cells;
        }
    }
    // 18 keys by 9 groups are 162 cells. The check fails when a row is added or lost without this
    // number being considered.
    EXPECT_EQ(cells, 162);
}

// The values behind the cells: numeric rules, an alias followed, an enumeration's index and value.
TEST_F(Universal, CellValuesFollowTheNumericRulesAliasesAndEnumerations) {
    // Negative with a fraction, so that rounding down (-2) can be told from cutting the fraction
    // off (-1).
    fields_.real = -1.5;
    fields_.category = 5;
    struct Row {
        const char* key;
        Target target;
        Answer expected;
    };
    // "Value" read as an integer follows the alias to "category" and gives 5, but read as a name
    // it gives the alias itself. A trigger reads as true even with an empty record, and a flag
    // reads as a boolean but not as an integer.
    const Row rows[] = {
        {"category", Target::kBoolean, {0, "true"}},
        {"real", Target::kInteger, {0, "-2"}},
        {"yes", Target::kReal, {0, "1"}},
        {"Value", Target::kInteger, {0, "5"}},
        {"Value", Target::kName, {0, "category"}},
        {"category", Target::kName, {130, ""}},
        {"type", Target::kInteger, {0, "10"}},
        {"type", Target::kName, {0, "element"}},
        {"font", Target::kReal, {0, "2.5"}},
        {"go", Target::kBoolean, {0, "true"}},
        {"bold", Target::kBoolean, {0, "true"}},
        {"bold", Target::kInteger, {130, ""}},
    };
    // The cast gives both pointers the same type for the list; the same rows then run over each
    // stack.
    for (Lumaret::ReadOnlyStructure* structure : {static_cast<Lumaret::ReadOnlyStructure*>(rw_), ro_}) {
        for (const Row& row : rows)
            EXPECT_EQ(Read(structure, row.key, row.target), row.expected)
                << row.key << " " << (structure == ro_);
        // Starts at -1, which is not a valid index, so the 1 must come from the read.
        int32_t index = -1;
        EXPECT_EQ(structure->GetOpaque("type", &index), 0);
        EXPECT_EQ(index, 1) << "the opaque read of an enumeration is its index";
    }
}

// The writable groups of the read-write stack: only the matching stored kind.
TEST_F(Universal, WritableReadsGiveOnlyTheirOwnKind) {
    // The structure has read-only and writable forms of these reads under the same names; this
    // face selects the writable ones.
    auto* const writable = static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(rw_);
    Held<Lumaret::Structure> font;
    EXPECT_EQ(writable->GetStructure("font", font.out()), 0);
    EXPECT_EQ(font.get(), static_cast<Lumaret::Structure*>(font_));
    Held<Lumaret::Structure> fixed;
    EXPECT_EQ(writable->GetStructure("fixed", fixed.out()), 130) << "61 is alias only for the writable read";
    Held<Lumaret::List> list;
    EXPECT_EQ(writable->GetList("list", list.out()), 0);
    // A list of the dynamic kind also serves as a plain writable list. The reverse does not hold:
    // the dynamic read of "list" below answers 130.
    EXPECT_EQ(writable->GetList("dynamic", list.out()), 0);
    EXPECT_EQ(writable->GetList("fixed list", list.out()), 130);
    Held<Lumaret::DynamicList> dynamic;
    EXPECT_EQ(rw_->GetDynamicList("dynamic", dynamic.out()), 0);
    EXPECT_EQ(rw_->GetDynamicList("list", dynamic.out()), 130);
    Held<Lumaret::Enumeration> type;
    EXPECT_EQ(writable->GetEnumeration("type", type.out()), 0);
    // A read-only enumeration does not match the writable read, so the name of its element is
    // tried as a key. There is no key "element", hence -1 and not 130.
    EXPECT_EQ(writable->GetEnumeration("fixed type", type.out()), -1) << "re-issued on its element's name";
    EXPECT_EQ(writable->GetEnumeration("missing", type.out()), -1);
}

// A pending or gone value answers before any conversion or alias step; on the read-write stack a
// code-90 key is read past its record, on the read-only stack it is not.
class ReadOnlyWithRecords : public Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor {
public:
    // Puts the records straight into the inherited member, so the test can give a read-only
    // structure modification records.
    void Set(const KeyModificationMap& records) { modifications_ = records; }
};

TEST_F(Universal, ModificationRecordsComeBeforeConversionAndAlias) {
    KeyModification pending{0}, gone{2};
    rw_->SetModifications(KeyModificationMap{{"Value", &pending}, {"real", &gone}, {"type", &pending}});
    int32_t integer = 0;
    // Following the alias would have given 0 and the 5 of "category"; the record of "Value" itself
    // is looked at first and stops the read.
    EXPECT_EQ(rw_->GetInteger("Value", &integer), 120) << "not the alias's target";
    EXPECT_EQ(rw_->GetInteger("real", &integer), 150);
    EXPECT_EQ(rw_->GetInteger("type", &integer), 0) << "the read-write code-90 read ignores the record";
    // The pending record did not stop the read: the element at index 1 delivers 10 * 1.
    EXPECT_EQ(integer, 10);

    // Attached by hand, because the structure must be of the test's own class and Create makes the
    // base class.
    auto* const readOnly = static_cast<ReadOnlyWithRecords*>(Lumaret::Implementation::AttachRecordKeyTable(
        new ReadOnlyWithRecords, &fields_, &fields_ + 1, std::begin(kFieldsTable), std::end(kFieldsTable), -1,
        {}, nullptr));
    ASSERT_NE(readOnly, nullptr);
    readOnly->Set(KeyModificationMap{{"type", &pending}});
    EXPECT_EQ(readOnly->GetInteger("type", &integer), 120) << "the read-only stack consults it";
    ReleaseReference(static_cast<Lumaret::ReadOnlyStructure*>(readOnly));
}

// --- Limits ---------------------------------------------------------------------------------------

constexpr int32_t kLimitedType = 0x7F7B0001;

// The entry is zeroed first, then filled with the key and its description, so that fields the
// helper may leave alone have a defined value.
KeyTableRow Described(const char* key, Lumaret::ReadOnlyStructure* description) {
    KeyTableRow entry{};
    Lumaret::Implementation::MakeKeyRecordEntry(&entry, key, description);
    return entry;
}

// A key description with integer or real attributes; Modulo: absent (-1), false (0) or true (1).
template <class T> Lumaret::ReadOnlyStructure* Limits(bool hasMin, T min, bool hasMax, T max, int modulo) {
    struct Attributes {
        T min;
        T max;
        uint8_t modulo;
    };
    // The descriptor is registered once and used by later tests too, so the attributes its
    // descriptions point to must not live on a stack or in a fixture.
    auto* const record =
        static_cast<Attributes*>(Lumaret::Implementation::AllocateForProcessLifetime(sizeof(Attributes)));
    *record = Attributes{min, max, static_cast<uint8_t>(modulo > 0 ? 1 : 0)};
    constexpr int32_t kType = std::is_same_v<T, double> ? ValueType::kReal : ValueType::kInteger;
    // An absent attribute is expressed by a missing row and not by a special value. The record
    // holds all three fields in any case, but a bound without a row cannot be found by its key.
    std::vector<KeyTableRow> table;
    if (hasMin) table.push_back({"Min", kType, 0, 0, offsetof(Attributes, min), -1});
    if (hasMax) table.push_back({"Max", kType, 0, 0, offsetof(Attributes, max), -1});
    // -1 leaves the row out, while 0 adds it with the value false. The integer test shows the
    // difference: 400 clamps to 360 without the row, and 370 wraps to 10 with a false one.
    if (modulo >= 0) table.push_back({"Modulo", ValueType::kBoolean, 0, 0, offsetof(Attributes, modulo), -1});
    return Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
        record, record + 1, table.data(), table.data() + table.size(), -1, nullptr);
}

// A description whose "Min" names the key "floor" of the structure being written.
Lumaret::ReadOnlyStructure* FollowingMinimum() {
    // The record is a single text pointer, kept for the life of the process for the same reason as
    // the attributes of Limits.
    auto* const record =
        static_cast<const char**>(Lumaret::Implementation::AllocateForProcessLifetime(sizeof(char*)));
    *record = "floor";
    // The minimum has the alias type, so its value is the name of a key and not a number; the
    // bound has to be looked up when a value is written.
    const KeyTableRow table[] = {{"Min", ValueType::kAlias, 0, 0, 0, -1}};
    return Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
        record, record + 1, std::begin(table), std::end(table), -1, nullptr);
}

// One field for each kind of limit. "floor" has no description and so no limits of its own, which
// lets a test set it freely as the minimum of "follows".
struct Limited {
    int32_t angle = 0, clamped = 0, inverted = 0, onlyMax = 0, onlyMin = 0, falseModulo = 0, same = 0,
            follows = 0, floor = 0, full = 0, seven = 5;
    double unit = 0.0, realClamped = 0.0;
    char label[8] = "";
    Lumaret::Structure* nested = nullptr;
};

// The structure type's descriptor, registered once with the environment's structure manager.
void RegisterLimitedType() {
    Lumaret::StructureManager& manager = *GetLumaretEnvironment()->GetStructureManager();
    // The fixture calls this before each test, but the manager keeps its registrations between
    // them, so later calls must stop here.
    if (manager.IsRegistered(kLimitedType)) return;
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min(),
                      kMax32 = std::numeric_limits<int32_t>::max();
    // The last argument chooses between wrapping (0 or 1) and clamping (-1). The odd ones out are
    // "inverted", whose minimum is above its maximum, "same", whose range is empty, and "full",
    // whose range spans all 32 bits.
    const KeyTableRow descriptions[] = {
        Described("angle", Limits<int32_t>(true, 0, true, 360, 1)),
        Described("clamped", Limits<int32_t>(true, 0, true, 360, -1)),
        Described("inverted", Limits<int32_t>(true, 10, true, 5, -1)),
        Described("onlyMax", Limits<int32_t>(false, 0, true, 5, -1)),
        Described("onlyMin", Limits<int32_t>(true, 0, false, 0, -1)),
        Described("falseModulo", Limits<int32_t>(true, 0, true, 360, 0)),
        Described("same", Limits<int32_t>(true, 7, true, 7, 1)),
        Described("follows", FollowingMinimum()),
        Described("full", Limits<int32_t>(true, kMin32, true, kMax32, 1)),
        Described("seven", Limits<int32_t>(false, 0, true, 5, -1)),
        Described("unit", Limits<double>(true, 0.0, true, 1.0, 1)),
        Described("realClamped", Limits<double>(true, 0.0, true, 1.0, -1)),
    };
    // The reference from the builder belongs to this function and is given back at its end; the
    // manager gets the descriptor through Register.
    Held<Lumaret::StructureDescriptor> descriptor(Lumaret::Implementation::BuildDescriptor(
        nullptr, nullptr, std::begin(descriptions), std::end(descriptions), kLimitedType));
    ASSERT_EQ(manager.Register(kLimitedType, descriptor.get()), 0);
}

const KeyTableRow kLimitedTable[] = {
    {"angle", ValueType::kInteger, 0, 0, offsetof(Limited, angle), -1},
    {"clamped", ValueType::kInteger, 0, 0, offsetof(Limited, clamped), -1},
    {"inverted", ValueType::kInteger, 0, 0, offsetof(Limited, inverted), -1},
    {"onlyMax", ValueType::kInteger, 0, 0, offsetof(Limited, onlyMax), -1},
    {"onlyMin", ValueType::kInteger, 0, 0, offsetof(Limited, onlyMin), -1},
    {"falseModulo", ValueType::kInteger, 0, 0, offsetof(Limited, falseModulo), -1},
    {"same", ValueType::kInteger, 0, 0, offsetof(Limited, same), -1},
    {"follows", ValueType::kInteger, 0, 0, offsetof(Limited, follows), -1},
    {"floor", ValueType::kInteger, 0, 0, offsetof(Limited, floor), -1},
    {"full", ValueType::kInteger, 0, 0, offsetof(Limited, full), -1},
    {"seven", ValueType::kInteger, 0, 0, offsetof(Limited, seven), -1},
    {"unit", ValueType::kReal, 0, 0, offsetof(Limited, unit), -1},
    {"realClamped", ValueType::kReal, 0, 0, offsetof(Limited, realClamped), -1},
};

// Creates a structure whose type leads to the registered descriptor. Without that type its writes
// would find no limits.
class Limits_ : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before a write can be limited, because the descriptor is found through the
        // manager by the type passed below.
        RegisterLimitedType();
        structure_.Reset(UniversalKeyAccessor::Create(nullptr, &record_, &record_ + 1,
                                                      std::begin(kLimitedTable), std::end(kLimitedTable),
                                                      kLimitedType, nullptr, nullptr));
        ASSERT_NE(structure_.get(), nullptr);
        static_cast<ReportBacker*>(structure_.get())->SetParent(&counter_, 0);
    }
    Limited record_;
    Held<WrappedStructure> structure_;
    Counter counter_;
};

TEST_F(Limits_, IntegersWrapOrClampByTheirDescriptor) {
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min(),
                      kMax32 = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* key;
        int32_t written;
        int32_t stored;
    };
    // Wrapping keeps Min and leaves Max out: 360 becomes 0, 725 - 2 * 360 is 5 and -30 + 360 is
    // 330. Clamping keeps both ends, so 360 stays. An inverted range limits nothing, and a range
    // from 7 to 7 gives 7. For "full" the width is 4294967295, more than a signed 32-bit integer
    // holds, and the largest value wraps to the smallest.
    const Case cases[] = {
        {"angle", 360, 0},        {"angle", 370, 10},
        {"angle", -30, 330},      {"angle", 725, 5},
        {"angle", -720, 0},       {"angle", 359, 359},
        {"angle", 0, 0},          {"clamped", 360, 360},
        {"clamped", 400, 360},    {"clamped", -1, 0},
        {"inverted", 99, 99},     {"inverted", -99, -99},
        {"onlyMax", 7, 5},        {"onlyMax", -7, -7},
        {"onlyMin", -3, 0},       {"onlyMin", 9000, 9000},
        {"falseModulo", 370, 10}, {"same", 12, 7},
        {"same", -12, 7},         {"full", kMax32, kMin32},
        {"full", kMin32, kMin32}, {"full", kMax32 - 1, kMax32 - 1},
    };
    for (const Case& c : cases) {
        // Finds the field through the table: the row with the same key gives the byte offset into
        // the record. A case whose key has no row would run past the table's end, so the two lists
        // must agree.
        int32_t* const field = reinterpret_cast<int32_t*>(
            reinterpret_cast<char*>(&record_) +
            std::find_if(std::begin(kLimitedTable), std::end(kLimitedTable), [&](const KeyTableRow& e) {
                return std::strcmp(e.key, c.key) == 0;
            })->place);
        *field = c.written == 1 ? 2 : 1; // a different current value: the write is a change
        EXPECT_EQ(structure_->SetInteger(c.key, c.written), 0) << c.key << " " << c.written;
        EXPECT_EQ(*field, c.stored) << c.key << " " << c.written;
    }
}

TEST_F(Limits_, RealsWrapWithinTheHalfOpenRange) {
    struct Case {
        const char* key;
        double written;
        double stored;
    };
    // The width is 1, so 2.25 loses two steps and becomes 0.25, while -0.25 gains one and becomes
    // 0.75. Max itself wraps to 0, but the clamped key may hold it.
    const Case cases[] = {{"unit", 1.0, 0.0}, {"unit", 2.25, 0.25},      {"unit", -0.25, 0.75},
                          {"unit", 0.5, 0.5}, {"realClamped", 1.5, 1.0}, {"realClamped", -2.0, 0.0}};
    for (const Case& c : cases) {
        // Differs from all values written and expected below, so a write that did nothing cannot
        // pass.
        record_.unit = record_.realClamped = 0.125;
        EXPECT_EQ(structure_->SetReal(c.key, c.written), 0) << c.key << " " << c.written;
        const double stored = std::strcmp(c.key, "unit") == 0 ? record_.unit : record_.realClamped;
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.key << " " << c.written;
    }
    record_.unit = 0.125;
    // Comparisons with such a value are false, so neither bound applies to it and the write still
    // succeeds.
    EXPECT_EQ(structure_->SetReal("unit", std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_TRUE(std::isnan(record_.unit)) << "a value that is not a number is left as it is";
    EXPECT_EQ(structure_->SetReal("unit", std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(record_.unit, 0.0) << "a step that cannot move an infinity ends at Min";
}

TEST_F(Limits_, ABoundNamingAnotherKeyFollowsItsValue) {
    record_.floor = 40;
    // The minimum is read from "floor" at the time of the write: 12 is below 40 and is raised to
    // 40. With 3 there, the same write keeps its 12.
    EXPECT_EQ(structure_->SetInteger("follows", 12), 0);
    EXPECT_EQ(record_.follows, 40);
    record_.floor = 3;
    EXPECT_EQ(structure_->SetInteger("follows", 12), 0);
    EXPECT_EQ(record_.follows, 12);
}

// The change is decided before the limits: 9 over 5 at Max 5 stores 5 again and reports it.
TEST_F(Limits_, TheChangeIsDecidedBeforeTheLimits) {
    record_.seven = 5;
    // 9 differs from the current 5, so the write counts as a change; the limit then brings it down
    // to 5. The field looks untouched, yet one report goes out.
    EXPECT_EQ(structure_->SetInteger("seven", 9), 0);
    EXPECT_EQ(record_.seven, 5);
    EXPECT_EQ(counter_.changes, 1);
    // Here the written value equals the current one before any limit is applied, so nothing is
    // reported.
    EXPECT_EQ(structure_->SetInteger("seven", 5), 0);
    EXPECT_EQ(counter_.changes, 1) << "the same value is no change";
}

// --- Writes ---------------------------------------------------------------------------------------

// One cell of the write matrix: the operation, the key, the code, the stored field afterwards as text
// (read back through the read-only stack) and the number of change reports.
TEST_F(Universal, TheWriteMatrixCellByCell) {
    // The writer is a function object, so that calls of different faces and argument types fit
    // into one table.
    struct Cell {
        const char* name;
        std::function<int32_t(WrappedStructure&)> write;
        const char* key;
        int32_t code;
        const char* stored; // the key read as 8-bit text afterwards
        int reports;
    };
    // Makes a writer for an 8-bit text on "category". The pointer is captured and not the text,
    // which is fine for the literals used here.
    auto text = [](const char* t) {
        return [t](WrappedStructure& s) {
            return static_cast<Lumaret::KeyAccess::Write::String&>(s).Set("category", t);
        };
    };
    // Some values explained: 4294967302 is 2 to the power of 32 plus 6, so its low 32 bits are 6.
    // 2.9 and -2.1 are rounded down to 2 and -3. 1.0000001 is close enough to 1.0 to count as the
    // same value. An integer too long for a text is cut, but a real is refused.
    const Cell cells[] = {
        {"same integer", [](WrappedStructure& s) { return s.SetInteger("category", 5); }, "category", 0, "5",
         0},
        {"other integer", [](WrappedStructure& s) { return s.SetInteger("category", 6); }, "category", 0, "6",
         1},
        {"real 2.9 floors", [](WrappedStructure& s) { return s.SetReal("category", 2.9); }, "category", 0,
         "2", 1},
        {"real -2.1 floors", [](WrappedStructure& s) { return s.SetReal("category", -2.1); }, "category", 0,
         "-3", 1},
        {"text 0x10 parses", text("0x10"), "category", 0, "16", 1},
        {"text past 32 bits keeps the low bits", text("4294967302"), "category", 0, "6", 1},
        {"not a number floors to 0", [](WrappedStructure& s) { return s.SetReal("category", std::nan("")); },
         "category", 0, "0", 1},
        {"huge real floors to 0", [](WrappedStructure& s) { return s.SetReal("category", 1e300); },
         "category", 0, "0", 1},
        {"infinity floors to 0",
         [](WrappedStructure& s) { return s.SetReal("category", -std::numeric_limits<double>::infinity()); },
         "category", 0, "0", 1},
        {"text 1.5 refused", text("1.5"), "category", 130, "5", 0},
        {"boolean into integer", [](WrappedStructure& s) { return s.SetBoolean("category", true); },
         "category", 0, "1", 1},
        {"identifier into integer", [](WrappedStructure& s) { return s.SetIdentifier("category", Guid{}); },
         "category", 130, "5", 0},
        {"name into integer", [](WrappedStructure& s) { return s.SetAlias("category", "x"); }, "category",
         130, "5", 0},
        {"close real unchanged", [](WrappedStructure& s) { return s.SetReal("real", 1.0000001); }, "real", 0,
         "1", 0},
        {"integer into real", [](WrappedStructure& s) { return s.SetInteger("real", 2); }, "real", 0, "2", 1},
        {"real 0 into boolean", [](WrappedStructure& s) { return s.SetReal("yes", 0.0); }, "yes", 0, "False",
         1},
        {"integer -7 into boolean", [](WrappedStructure& s) { return s.SetInteger("yes", -7); }, "yes", 0,
         "True", 0},
        {"word into boolean",
         [](WrappedStructure& s) {
             // The word is turned into false before the comparison; the field was 1, so this is a
             // change.
             return static_cast<Lumaret::KeyAccess::Write::String&>(s).Set("yes", "off");
         },
         "yes", 0, "False", 1},
        {"integer cut into text", [](WrappedStructure& s) { return s.SetInteger("text", 12345); }, "text", 0,
         "123", 1},
        {"same text reports",
         [](WrappedStructure& s) {
             // Texts are not compared with what is stored, so writing the same "abc" again is
             // reported, unlike the same integer, identifier or index.
             return static_cast<Lumaret::KeyAccess::Write::String&>(s).Set("text", "abc");
         },
         "text", 0, "abc", 1},
        {"real into short text", [](WrappedStructure& s) { return s.SetReal("text", 0.5); }, "text", 130,
         "abc", 0},
        {"name into text", [](WrappedStructure& s) { return s.SetAlias("text", "Value"); }, "text", 0, "Val",
         1},
        {"name into alias", [](WrappedStructure& s) { return s.SetAlias("Value", "real"); }, "Value", 0,
         "real", 1},
        {"integer into alias", [](WrappedStructure& s) { return s.SetInteger("Value", 1); }, "Value", 130,
         "category", 0},
        {"identifier",
         [](WrappedStructure& s) {
             return s.SetIdentifier("guid", Guid{8, 0, 0, {}});
         },
         "guid", 0, nullptr, 1},
        {"same identifier",
         [](WrappedStructure& s) {
             // Equal to the identifier the record starts with, so the write succeeds without a
             // report.
             return s.SetIdentifier("guid", Guid{7, 0, 0, {}});
         },
         "guid", 0, nullptr, 0},
        {"integer into list", [](WrappedStructure& s) { return s.SetInteger("list", 1); }, "list", 130,
         nullptr, 0},
        {"integer into dynamic list", [](WrappedStructure& s) { return s.SetInteger("dynamic", 1); },
         "dynamic", 130, nullptr, 0},
        {"integer into flag", [](WrappedStructure& s) { return s.SetInteger("bold", 1); }, "bold", 130,
         nullptr, 0},
        {"integer into opaque", [](WrappedStructure& s) { return s.SetInteger("opaque", 1); }, "opaque", -1,
         nullptr, 0},
        {"unknown key", [](WrappedStructure& s) { return s.SetBoolean("missing", true); }, "missing", -1,
         nullptr, 0},
        {"real into font's Default", [](WrappedStructure& s) { return s.SetReal("font", 4.5); }, "font", 0,
         "4.5", 1},
        {"index of the enumeration", [](WrappedStructure& s) { return s.SetOpaque("type", 2); }, "type", 0,
         "element", 1},
        {"current index again", [](WrappedStructure& s) { return s.SetOpaque("type", 1); }, "type", 0,
         "element", 0},
        {"value into the enumeration", [](WrappedStructure& s) { return s.SetInteger("type", 20); }, "type",
         130, "element", 0},
        {"integer into read-only structure", [](WrappedStructure& s) { return s.SetInteger("fixed", 1); },
         "fixed", 130, "2.5", 0},
    };
    for (const Cell& cell : cells) {
        // Each cell starts from the defaults, so the order of the cells does not matter. The
        // assignment also clears the object pointers, which is why they are set again below.
        fields_ = Fields{};
        fields_.font = font_;
        fields_.fixed = fixed_;
        fields_.list = fields_.dynamic = &list_;
        fields_.fixedList = &list_;
        fields_.type = &type_;
        fields_.fixedType = &type_;
        // A cell above moves the enumeration to index 2. It is a member of the fixture and not
        // part of the record, so the reset of the fields does not bring it back.
        type_.SetIndex(1);
        // Reset in place, because both the font and the fixed structure read this very object.
        inner_ = Inner{};
        // Cleared after the resets, so that the reports and the modified byte come from the cell's
        // own write.
        counter_.changes = 0;
        modified_ = 0;
        EXPECT_EQ(cell.write(*rw_), cell.code) << cell.name;
        if (cell.stored != nullptr) {
            // Read through the read-only structure, so the expectation rests on the record's
            // content and not on anything the writing side may remember.
            EXPECT_EQ(Read(ro_, cell.key, Target::kText, 16), (Answer{0, cell.stored})) << cell.name;
        }
        EXPECT_EQ(counter_.changes, cell.reports) << cell.name;
        // The keys with a changed mark: set by the store exactly when the value changed.
        if (std::strcmp(cell.key, "category") == 0 || std::strcmp(cell.key, "real") == 0) {
            // Byte 1 is the mark of "real" and byte 0 that of "category", the same places as in
            // the table.
            const uint8_t mark = fields_.changed[std::strcmp(cell.key, "real") == 0 ? 1 : 0];
            EXPECT_EQ(mark, cell.reports > 0 ? 1 : 0) << cell.name;
            EXPECT_EQ(modified_, cell.reports > 0 ? 1 : 0) << cell.name;
        }
    }
}

// Keys of the object kinds the record's owner keeps take no object: the object goes to the store
// and comes back; the key's state becomes valid. A gone key answers 150.
TEST_F(Universal, ObjectsWrittenIntoKeptKeysComeBackUnchanged) {
    // All three start pending, so the valid state expected below must come from the refused
    // writes.
    KeyModification fixedState{0}, listState{0}, typeState{0};
    rw_->SetModifications(
        KeyModificationMap{{"fixed", &fixedState}, {"fixed list", &listState}, {"fixed type", &typeState}});
    TestEnumeration other;
    TestList otherList;
    // Kept to show that the key still points to its old structure and was not replaced by the one
    // given.
    Lumaret::ReadOnlyStructure* const before = fields_.fixed;
    EXPECT_EQ(rw_->SetStructure("fixed", font_), 130);
    EXPECT_EQ(rw_->SetList("fixed list", &otherList), 130);
    EXPECT_EQ(rw_->SetEnumeration("fixed type", &other), 130);
    EXPECT_EQ(fields_.fixed, before);
    EXPECT_EQ(fields_.fixedType, &type_);
    // A reference that the write takes on the given object must come back on the refusal as well,
    // and not just on success.
    EXPECT_EQ(CountOf(font_), 1) << "the given object's count is back where it was";
    EXPECT_EQ(CountOf(&other), 1);
    EXPECT_EQ(CountOf(&otherList), 1);
    // The state becomes valid although the write answered 130 and the field did not change; no
    // change is reported either.
    EXPECT_EQ(fixedState.state, 1);
    EXPECT_EQ(listState.state, 1);
    EXPECT_EQ(typeState.state, 1);
    EXPECT_EQ(counter_.changes, 0);
    KeyModification gone{2};
    // One record can serve two keys. Both writes answer 150, though they find out at different
    // steps.
    rw_->SetModifications(KeyModificationMap{{"fixed", &gone}, {"category", &gone}});
    EXPECT_EQ(rw_->SetStructure("fixed", font_), 150) << "from the store, which reads nothing first";
    EXPECT_EQ(rw_->SetInteger("category", 1), 150) << "from the current-value read";
    KeyModification pending{0};
    rw_->SetModifications(KeyModificationMap{{"category", &pending}});
    // The true becomes the integer 1. The 5 in the field does not count as a current value while
    // the key is pending, so there is nothing to compare with.
    EXPECT_EQ(rw_->SetBoolean("category", true), 0) << "no valid value yet: any converted value is new";
    EXPECT_EQ(fields_.category, 1);
    EXPECT_EQ(pending.state, 1);
    EXPECT_EQ(counter_.changes, 1);
}

// A structure written into a structure key copies its keys into the stored structure, which reports
// through its own chain; an enumeration of the same kind moves the stored index, another kind is
// refused.
TEST_F(Universal, StructuresCopyKeysAndEnumerationsMoveTheIndex) {
    // Both values differ from the defaults 2.5 and 12, so the copy of each key can be seen.
    Inner source{7.5, 30};
    Held<Lumaret::ReadOnlyStructure> given(
        Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &source, &source + 1, std::begin(kInnerTable), std::end(kInnerTable), -1, nullptr));
    EXPECT_EQ(rw_->SetStructure("font", given.get()), 0);
    // The key still holds the same font structure; the values were written through it into the
    // record below.
    EXPECT_EQ(inner_.fallback, 7.5);
    EXPECT_EQ(inner_.size, 30);
    EXPECT_EQ(counter_.changes, 0) << "the accessor reports no change of its own";

    // Three cases: the right kind with a new index, another kind with a new index, and the right
    // kind with the index that is already current.
    TestEnumeration sameKind(0x7E00, 2), otherKind(0x7E01, 2), current(0x7E00, 1);
    // The kind is checked before the index is used, so the refused write leaves the stored
    // enumeration at 1, as the next write shows by reporting no change.
    EXPECT_EQ(rw_->SetEnumeration("type", &otherKind), 130);
    EXPECT_EQ(rw_->SetEnumeration("type", &current), 0);
    EXPECT_EQ(counter_.changes, 0) << "the same index";
    EXPECT_EQ(rw_->SetEnumeration("type", &sameKind), 0);
    int32_t index = 0;
    // The stored enumeration itself has moved; the one given was just the source of the index.
    type_.GetIndex(&index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(counter_.changes, 1);
}

// The typed store checks the storage's type code of the key against the kind it stores.
TEST_F(Universal, ATypedStoreOfAnotherKindIsRefused) {
    // Store is a method of the concrete accessor and not of the wrapped structure, so the test has
    // to get at the class behind it.
    auto* const accessor = dynamic_cast<UniversalKeyAccessor*>(static_cast<Lumaret::Structure*>(rw_));
    ASSERT_NE(accessor, nullptr);
    int calls = 0;
    // Counts its calls and answers 0, so a code other than 0 below must come from Store and not
    // from the callable.
    auto store = [&](Lumaret::Implementation::HeavyKeyAccessor&) { return ++calls, 0; };
    // The key holds a real, so storing an integer kind is refused with -40 before the callable
    // runs; writing it would put bytes of the wrong type into the field.
    EXPECT_EQ(accessor->Store("real", ValueType::kInteger, ValueType::kInteger, store), -40);
    EXPECT_EQ(accessor->Store("missing", ValueType::kInteger, ValueType::kInteger, store), -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(accessor->Store("category", ValueType::kInteger, ValueType::kInteger, store), 0);
    EXPECT_EQ(calls, 1);
}

// A text record with no terminator within its count: at most count - 1 characters are read.
TEST_F(Universal, ATextRecordIsReadNoFurtherThanItsCount) {
    // The count covers the place of a terminator, so with 3 the last character is not read: the
    // text is "42" and not "427".
    const char unterminated[3] = {'4', '2', '7'};
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::String*>(rw_)->Set("category", 3, unterminated), 0);
    EXPECT_EQ(fields_.category, 42);
    // The same rule in 16 bits, with a count of 2 leaving a single 9. The wide text also goes into
    // an 8-bit field here.
    const char16_t wide[2] = {u'9', u'9'};
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::WString*>(rw_)->Set("text", 2, wide), 0);
    EXPECT_STREQ(fields_.text, "9");
}

// --- Text reads -----------------------------------------------------------------------------------

TEST_F(Universal, TextReadsCutToTheCapacityAndFallBackOnAliases) {
    fields_.category = -15;
    fields_.real = 0.1;
    // Copied with its terminator, 21 units in all, which fits the field of 32.
    std::memcpy(fields_.wide, u"twenty characters!!!", 21 * sizeof(char16_t)); // 20 and a terminator
    struct Row {
        const char* key;
        int32_t capacity;
        Answer expected;
    };
    // The capacity includes the terminator, so 3 leaves "-1" of -15. A real is not cut below a
    // minimum size: it needs a capacity of at least 12, even for the short "0.1", and answers -30
    // with 11. A capacity of 0 or 1 leaves no room for a character but still answers 0 for an
    // integer or a text.
    const Row rows[] = {
        {"category", 10, {0, "-15"}}, {"category", 3, {0, "-1"}},     {"real", 32, {0, "0.1"}},
        {"real", 11, {-30, ""}},      {"real", 12, {0, "0.1"}},       {"yes", 3, {0, "Tr"}},
        {"wide", 8, {0, "twenty "}},  {"Value", 16, {0, "category"}}, {"guid", 16, {130, ""}},
        {"type", 16, {0, "element"}}, {"font", 16, {0, "2.5"}},       {"missing", 16, {-1, ""}},
        {"list", 16, {130, ""}},      {"bold", 16, {130, ""}},        {"category", 1, {0, ""}},
        {"category", 0, {0, ""}},     {"text", 1, {0, ""}},
    };
    for (Lumaret::ReadOnlyStructure* structure : {static_cast<Lumaret::ReadOnlyStructure*>(rw_), ro_})
        for (const Row& row : rows)
            EXPECT_EQ(Read(structure, row.key, Target::kText, row.capacity), row.expected)
                << row.key << " " << row.capacity << " " << (structure == ro_);
}

// Without a buffer the copies answer 0 and write nothing; the numbers answer -30.
TEST_F(Universal, ReadsWithoutABufferWriteNothing) {
    for (Lumaret::ReadOnlyStructure* structure : {static_cast<Lumaret::ReadOnlyStructure*>(rw_), ro_}) {
        auto& text = static_cast<Lumaret::KeyAccess::Read::String&>(*structure);
        // For these keys the read is a copy of characters, and a copy into nothing succeeds.
        for (const char* key : {"text", "wide", "Value"}) EXPECT_EQ(text.Get(key, nullptr, 50), 0) << key;
        for (const char* key : {"yes", "category", "real", "go"})
            EXPECT_EQ(text.Get(key, nullptr, 50), -30) << key;
        // The record form follows the same rule as the pointer form: with no buffer at all, a
        // number cannot be formatted.
        Lumaret::StringBuffer none{};
        EXPECT_EQ(text.Get("category", &none), -30);
    }
}

// What an editor shows of a real key: the committed "%-.11g" table (made by an independent formatter),
// cut to capacity - 1 characters, in both widths.
TEST(UniversalTexts, RealKeysReadAsTheCommittedTableCutToTheCapacity) {
    std::ifstream table(CORVANE_SOURCE_DIR "/title/framework/tests/data/real_texts.txt");
    ASSERT_TRUE(table.good());
    // The whole record is this one double; the loop overwrites it directly, and the accessor reads
    // the new value at the next call.
    double value = 0.0;
    const KeyTableRow row[] = {{"real", ValueType::kReal, 0, 0, 0, -1}};
    Held<WrappedStructure> structure(
        UniversalKeyAccessor::Create(nullptr, &value, &value + 1, row, row + 1, -1, nullptr, nullptr));
    ASSERT_NE(structure.get(), nullptr);
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        // Empty lines and lines that start with a number sign carry no row.
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The first column is the bit pattern of the double in hexadecimal. Copying the bits gives
        // exactly the intended value, with no rounding from a decimal text.
        const uint64_t bits = std::stoull(line.substr(0, tab), nullptr, 16);
        const std::string expected = line.substr(tab + 1);
        std::memcpy(&value, &bits, sizeof value);
        // 12 is the smallest capacity a real accepts, 13 is one above it, and 32 leaves room for
        // 31 characters.
        for (int32_t capacity : {32, 13, 12}) {
            // One place is kept for the terminator, so a capacity of 12 shows 11 characters. A
            // shorter text is taken whole, since substr stops at its end.
            const std::string shown = expected.substr(0, static_cast<size_t>(capacity - 1));
            EXPECT_EQ(Read(structure.get(), "real", Target::kText, capacity), (Answer{0, shown})) << line;
            EXPECT_EQ(Read(structure.get(), "real", Target::kWText, capacity), (Answer{0, shown})) << line;
        }
        ++rows;
    }
    // Guards against a table that was opened but is empty or cut short, in which case the loop
    // would pass with few or no comparisons.
    EXPECT_GT(rows, 400);
}

// The text forms the accessors share, at the edges of their buffers; capacity 0 writes nothing.
TEST(UniversalTexts, IntegerAndBooleanWideTextsAtTheirCapacities) {
    struct Case {
        const char* name;
        bool boolean; // else the integer
        bool value;
        int32_t integer;
        int32_t capacity;
        int32_t code;
        const char16_t* expected;
    };
    // Each text is tried at its full size and below it. "False" needs 6 places and -2147483648
    // needs 12, the terminator included; one place fewer gives "Fals".
    const Case cases[] = {
        {"False whole", true, false, 0, 6, 0, u"False"},
        {"False cut", true, false, 0, 5, 0, u"Fals"},
        {"True cut", true, true, 0, 3, 0, u"Tr"},
        {"boolean into nothing", true, true, 0, 0, 0, u"########"},
        {"lowest whole", false, false, std::numeric_limits<int32_t>::min(), 12, 0, u"-2147483648"},
        {"lowest cut", false, false, std::numeric_limits<int32_t>::min(), 3, 0, u"-2"},
        {"cut to three", false, false, 12345, 4, 0, u"123"},
        {"integer into nothing", false, false, 7, 0, 0, u"########"},
    };
    for (const Case& c : cases) {
        // Filled with visible characters, so that a capacity of 0 can be shown to write nothing,
        // not even a terminator.
        char16_t buffer[16] = u"########";
        Lumaret::WStringBuffer record{c.capacity, buffer};
        const int32_t code = c.boolean ? Lumaret::Implementation::BooleanToWString(c.value, &record)
                                       : Lumaret::Implementation::IntegerToWString(c.integer, &record);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected)) << c.name;
    }
    // The buffer pointer decides and not the room: a capacity of 0 with a buffer answered 0 above,
    // while a null buffer answers -30 whatever the capacity says.
    Lumaret::WStringBuffer none{6, nullptr};
    EXPECT_EQ(Lumaret::Implementation::BooleanToWString(false, &none), -30);
    EXPECT_EQ(Lumaret::Implementation::IntegerToWString(1, &none), -30);
}

} // namespace
} // namespace universal_accessors_test
