// Enumeration values over registered kinds: the index rules of SetIndex with the owner's state word,
// the copy of the current element into the bound variable for each value kind, the change reports,
// and the creation of integer and key enumerations under their owner's locks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "title/framework/EnumerationValues.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace enumeration_values_test {
namespace {

using namespace structure_testing;
using Lumaret::Implementation::EnumerationImpl;
using Lumaret::Implementation::EnumerationImpl_base;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
using Lumaret::Implementation::ROEnumerationImpl_base;
namespace ValueType = Lumaret::ValueType;

// The top of the report chain: counts the changes that reach it.
class Reports : public ReportBackerSimple {
public:
    int changes = 0;
    // Starts at a value no test expects, so a report carrying 0 can be told from no report at all.
    uintptr_t lastValue = 99;
    int32_t ForwardChange(ReportPath*, uintptr_t value) override {
        ++changes;
        lastValue = value;
        return 0;
    }
};

// An owner whose locks only count, so that a test sees which locks an enumeration takes.
class CountingOwner : public virtual Lumaret::ThreadSafety,
                      private Lumaret::Implementation::LockSides::Read,
                      private Lumaret::Implementation::LockSides::Write {
public:
    // Counts of acquisitions, where a try counts like a plain lock. Nothing ever blocks, and
    // unlocking neither lowers a count nor checks its token.
    int reads = 0, writes = 0;

private:
    Lumaret::LockToken LockRead() override { return ++reads, 3; }
    Lumaret::LockToken TryLockRead() override { return ++reads, 3; }
    bool UnlockRead(Lumaret::LockToken) override { return true; }
    Lumaret::LockToken LockWrite() override { return ++writes, 4; }
    Lumaret::LockToken TryLockWrite() override { return ++writes, 4; }
    bool UnlockWrite(Lumaret::LockToken) override { return true; }
};

// Registers a kind over element structures whose "Value" keys are described by the rows, all over one
// record that lives as long as the process (the manager keeps every kind until the end).
struct ElementRow {
    int32_t type;
    int32_t parameter;
    // Byte offset of the element's value inside the shared record; rows may share an offset.
    size_t offset;
};

// Identifier 0 asks for the next free number of a counter kept across calls. A test that must know
// the number before registration passes its own, as the test with kLater does.
int32_t Register(SampleRecord& record, std::initializer_list<ElementRow> rows, int32_t identifier = 0) {
    static int32_t next = 0x7F7C0001;
    if (identifier == 0) identifier = next++;
    std::vector<ReadOnlyStructure*> given;
    for (const ElementRow& row : rows) {
        Held<ReadOnlyStructure> element =
            MakeStructure(record, {{"Value", row.type, row.parameter, row.offset}});
        // The list keeps bare pointers, so the element needs a reference of its own beyond the
        // holder's, which ends with this pass of the loop.
        element->AddRef();
        given.push_back(element.get());
    }
    Held<Lumaret::EnumerationDescriptor> descriptor(Lumaret::Implementation::CreateEnumerationDescriptor(
        identifier, given.data(), given.data() + given.size(), 0));
    // EXPECT rather than ASSERT, because the fatal form can be used only in functions that return
    // void.
    EXPECT_EQ(GetLumaretEnvironment()->GetEnumerationManager()->Register(identifier, descriptor.get()), 0);
    return identifier;
}

// Three integer elements 10, 20, 30.
int32_t TensKind() {
    static SampleRecord record;
    // The initializer runs on the first call alone, so the record is filled and the kind
    // registered once, and later calls return the same identifier.
    static const int32_t kind = [] {
        record.Put(0, int32_t{10});
        record.Put(4, int32_t{20});
        record.Put(8, int32_t{30});
        return Register(
            record, {{ValueType::kInteger, 0, 0}, {ValueType::kInteger, 0, 4}, {ValueType::kInteger, 0, 8}});
    }();
    return kind;
}

// Shared with the tests so that they can compare the delivered pointer with the stored one, not
// merely the text.
const char* const kNames[] = {"left", "right"};

// Two elements whose values are names.
int32_t NamesKind() {
    static SampleRecord record;
    static const int32_t kind = [] {
        // The record holds the pointers, not the characters, hence the step of eight bytes between
        // the two elements.
        record.Put(0, kNames[0]);
        record.Put(8, kNames[1]);
        return Register(record, {{ValueType::kAlias, 0, 0}, {ValueType::kAlias, 0, 8}});
    }();
    return kind;
}

ROEnumerationImpl_base& ReadSide(Lumaret::Enumeration* enumeration) {
    return *dynamic_cast<ROEnumerationImpl_base*>(enumeration);
}

// Reports are counted from here on. Create has already made its first copy by the time a test can
// attach, so that copy is never in the count.
void Attach(Lumaret::Enumeration* enumeration, Reports& reports) {
    dynamic_cast<ReportBackerSimple*>(enumeration)->SetParent(&reports, 0);
}

TEST(EnumerationValues, SetIndexFollowsTheIndexAndStateRules) {
    framework_testing::MutexObject owner;
    int32_t bound = 0;
    bool changed = false;
    int32_t state = 1;
    // The arguments after the kind are the initial index, the bound variable, an optional cell
    // holding the index, the changed flag and the state word. Without a cell the enumeration keeps
    // its index itself.
    Held<Lumaret::Enumeration> value(
        EnumerationImpl<int32_t>::Create(&owner, TensKind(), 0, &bound, nullptr, &changed, &state));
    ASSERT_NE(value.get(), nullptr);
    Reports reports;
    Attach(value.get(), reports);
    EXPECT_EQ(bound, 10);

    // A successful move does three things at once: element 2 puts 30 into the bound variable, the
    // flag is raised and one report with value 0 goes up.
    EXPECT_EQ(value->SetIndex(2), 0);
    EXPECT_EQ(reports.changes, 1);
    EXPECT_EQ(reports.lastValue, 0u);
    EXPECT_EQ(bound, 30);
    EXPECT_TRUE(changed);
    // Cleared by hand, so that the checks below show that neither a repeated index nor a refused
    // one raises it again.
    changed = false;
    EXPECT_EQ(value->SetIndex(2), 0) << "already current";
    EXPECT_EQ(value->SetIndex(3), -30) << "not below the count";
    EXPECT_EQ(reports.changes, 1);
    EXPECT_FALSE(changed);

    // State 0 means that no value is set. SetIndex turns it to 1 before it rejects -1, while the
    // index stays at 2 as the reads below show.
    state = 0;
    EXPECT_EQ(value->SetIndex(-1), -30);
    EXPECT_EQ(state, 1) << "a refused index still marks the value set";

    int32_t index = -5;
    EXPECT_EQ(value->GetIndex(nullptr), 0);
    EXPECT_EQ(value->GetIndex(&index), 0);
    EXPECT_EQ(index, 2);
    int32_t read = 0;
    // With the state at 0 both reads answer 120, although index and element are still in place.
    state = 0;
    EXPECT_EQ(value->GetIndex(&index), 120);
    EXPECT_EQ(value->GetInteger(&read), 120);
    // State 2 answers 150 to reads and to SetIndex, and unlike state 0 it is not changed by
    // SetIndex.
    state = 2;
    EXPECT_EQ(value->GetIndex(&index), 150);
    EXPECT_EQ(value->GetInteger(&read), 150);
    EXPECT_EQ(value->SetIndex(1), 150);
    EXPECT_EQ(state, 2);
    // Back at 1 the value reads 30 again: the SetIndex(1) refused under state 2 did not move the
    // index from 2.
    state = 1;
    EXPECT_EQ(value->GetInteger(&read), 0);
    EXPECT_EQ(read, 30);
    EXPECT_EQ(ReadSide(value.get()).ReadFlag(), -1) << "an enumeration never delivers a flag";
    EXPECT_EQ(value->SetInteger(20), -40) << "values change only by their index";
}

// An enumeration value built by hand, so that its identifier can be set before its kind exists.
class Unregistered final : public Lumaret::Implementation::MixInAccessor<EnumerationImpl_base<int32_t>>,
                           public Lumaret::Implementation::ReferenceCount,
                           public Lumaret::Implementation::NotThreadSafe {
public:
    // Create refuses a kind that is not registered, so the identifier is put in place directly.
    explicit Unregistered(int32_t identifier) : ReferenceCount("Unregistered") {
        ManagedEnumeration::SetIdentifier(identifier);
    }
};

TEST(EnumerationValues, CountIsZeroUntilTheKindIsRegistered) {
    static SampleRecord record;
    constexpr int32_t kLater = 0x7F7CFF01;
    Unregistered value(kLater);
    int32_t read = 0;
    // Without a kind there are no elements: even index 0 is not below the count of 0, so SetIndex
    // refuses it with -30.
    EXPECT_EQ(value.GetCount(), 0);
    EXPECT_EQ(value.GetType(), -1);
    EXPECT_EQ(value.GetInteger(&read), -1);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(value).GetLength(), 0);
    EXPECT_EQ(value.SetIndex(0), -30);

    record.Put(0, int32_t{4});
    // All three rows point at offset 0, so every element reads the same 4.
    Register(record, {{ValueType::kInteger, 0, 0}, {ValueType::kInteger, 0, 0}, {ValueType::kInteger, 0, 0}},
             kLater);
    // The same object now sees three elements, so the kind is looked up when it is used and not
    // fixed at construction.
    EXPECT_EQ(value.GetCount(), 3);
    EXPECT_EQ(value.SetIndex(2), 0);
    EXPECT_EQ(value.GetInteger(&read), 0);
    EXPECT_EQ(read, 4);
}

// One kind with an element of each value kind; the copy into an integer and into a name variable.
class ElementCopies : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static SampleRecord inner;
        // The text is the name of the second key: "Default" holds "number", and the key "number"
        // holds 5, which is what an integer variable takes from this structure.
        static const char* const number = "number";
        inner.Put(0, number);
        inner.Put(8, int32_t{5});
        Held<ReadOnlyStructure> made = MakeStructure(
            inner, {{"Default", ValueType::kAlias, 0, 0}, {"number", ValueType::kInteger, 0, 8}});
        // Kept as a bare pointer that stays valid through the reference taken next; the holder
        // lets go of its own at the end of this function.
        innerStructure = made.get();
        innerStructure->AddRef(); // kept for the process: the kind's element reads it
        static SampleRecord labelled;
        static const char* const label = "label";
        // Here "Default" leads to the key "label", whose value is again a name, so the structure
        // suits a name variable and not an integer.
        static const char* const centre = "centre";
        labelled.Put(0, label);
        labelled.Put(8, centre);
        Held<ReadOnlyStructure> named = MakeStructure(
            labelled, {{"Default", ValueType::kAlias, 0, 0}, {"label", ValueType::kAlias, 0, 8}});
        namedStructure = named.get();
        namedStructure->AddRef();
        static SampleRecord record;
        static const char* const first = "first";
        static FixedEnumeration fixed(0);
        record.Put(0, int32_t{10});
        record.Put(8, first);
        record.Put(16, uint8_t{1});
        record.Put(24, 2.7);
        // Five bytes are four characters and the terminator. The surrounding blanks do not hinder
        // the conversion to 12.
        std::memcpy(record.bytes + 32, " 12 ", 5);
        const char16_t wide[] = u"34";
        std::memcpy(record.bytes + 48, wide, sizeof wide);
        record.Put(72, innerStructure);
        // The cast comes before the store, since the record keeps raw bytes and the interface may
        // lie at another address than the object itself.
        record.Put(80, static_cast<Lumaret::ReadOnlyEnumeration*>(&fixed));
        record.Put(88, Lumaret::Guid{7, 0, 0, {}});
        record.Put(112, namedStructure);
        // The order of these rows gives the element indexes 0 to 9 that the tests below refer to.
        kind = Register(record, {{ValueType::kInteger, 0, 0},
                                 {ValueType::kAlias, 0, 8},
                                 {ValueType::kBoolean, 0, 16},
                                 {ValueType::kReal, 0, 24},
                                 {ValueType::kString, 8, 32},
                                 {ValueType::kWString, 8, 48},
                                 {ValueType::kStructureReference, 0, 72},
                                 {ValueType::kEnumerationReadOnly, 0, 80},
                                 {ValueType::kGuid, 0, 88},
                                 {ValueType::kStructureReference, 0, 112}});
    }
    static inline int32_t kind = 0;
    static inline ReadOnlyStructure* innerStructure = nullptr;
    static inline ReadOnlyStructure* namedStructure = nullptr;
};

// One element and what a copy of it returns and leaves in the two variables. An integerValue of
// -99 or a null nameValue means that the variable was left untouched.
struct CopyRow {
    int32_t index;
    int32_t integerAnswer;
    int32_t integerValue;
    int32_t nameAnswer;
    const char* nameValue;
};

// Each value kind: what the integer and the name variable take ("Default" of a structure follows its
// alias: element 6 leads to a number, element 9 to a name). A changed integer is
// reported once and a second copy of it is not; a name is reported on every copy.
TEST_F(ElementCopies, EachValueKindIntoEachVariable) {
    // The real 2.7 is cut to 2, not rounded. Element 7, the enumeration, is the one that suits
    // both variables, with 2 and "center"; element 8, the Guid, suits neither.
    const CopyRow rows[] = {
        {0, 0, 10, -1, nullptr},   {1, -1, -99, 0, "first"},  {2, 0, 1, -1, nullptr}, {3, 0, 2, -1, nullptr},
        {4, 0, 12, -1, nullptr},   {5, 0, 34, -1, nullptr},   {6, 0, 5, -1, nullptr}, {7, 0, 2, 0, "center"},
        {8, -1, -99, -1, nullptr}, {9, -1, -99, 0, "centre"},
    };
    framework_testing::MutexObject owner;
    int32_t integer = 0, integerCell = 0, nameCell = 1;
    const char* name = nullptr;
    Held<Lumaret::Enumeration> integers(
        EnumerationImpl<int32_t>::Create(&owner, kind, 0, &integer, &integerCell, nullptr, nullptr));
    // Starts at element 1 because element 0 is an integer: a name cannot take it, and Create
    // returns null when the first copy fails.
    Held<Lumaret::Enumeration> names(
        EnumerationImpl<const char*>::Create(&owner, kind, 1, &name, &nameCell, nullptr, nullptr));
    ASSERT_NE(integers.get(), nullptr);
    ASSERT_NE(names.get(), nullptr);
    EXPECT_STREQ(name, "first");
    Reports integerReports, nameReports;
    Attach(integers.get(), integerReports);
    Attach(names.get(), nameReports);
    auto& integerCopy = *dynamic_cast<EnumerationImpl_base<int32_t>*>(integers.get());
    auto& nameCopy = *dynamic_cast<EnumerationImpl_base<const char*>*>(names.get());
    for (const CopyRow& row : rows) {
        SCOPED_TRACE("element " + std::to_string(row.index));
        // Writing the cells moves both enumerations without SetIndex, so nothing is copied or
        // reported until CopyValue is called.
        integerCell = row.index;
        nameCell = row.index;
        // No element yields -99, so an untouched variable shows, and the first successful copy
        // always counts as a change.
        integer = -99;
        name = nullptr;
        const int before = integerReports.changes;
        EXPECT_EQ(integerCopy.CopyValue(integers->GetType(), true), row.integerAnswer);
        EXPECT_EQ(integer, row.integerValue);
        EXPECT_EQ(integerCopy.CopyValue(integers->GetType(), true), row.integerAnswer);
        // The second copy finds the value already stored, so two calls give one report.
        EXPECT_EQ(integerReports.changes - before, row.integerAnswer == 0 && row.integerValue != -99 ? 1 : 0);

        const int nameBefore = nameReports.changes;
        EXPECT_EQ(nameCopy.CopyValue(names->GetType(), true), row.nameAnswer);
        EXPECT_EQ(nameCopy.CopyValue(names->GetType(), true), row.nameAnswer);
        EXPECT_EQ(name != nullptr ? std::string(name) : "(null)",
                  row.nameValue != nullptr ? std::string(row.nameValue) : "(null)");
        // Two successful copies give two reports, since the name is not compared with what the
        // variable holds.
        EXPECT_EQ(nameReports.changes - nameBefore, row.nameAnswer == 0 ? 2 : 0);
    }
    // Without the report switch a change is stored and neither reported nor flagged.
    integerCell = 0;
    // Differs from the 10 of element 0, so there is a change for the copy to store.
    integer = 3;
    EXPECT_EQ(integerCopy.CopyValue(ValueType::kInteger, false), 0);
    EXPECT_EQ(integer, 10);
}

TEST_F(ElementCopies, AFailingCopyKeepsTheNewIndex) {
    framework_testing::MutexObject owner;
    int32_t integer = 0;
    Held<Lumaret::Enumeration> value(
        EnumerationImpl<int32_t>::Create(&owner, kind, 0, &integer, nullptr, nullptr, nullptr));
    ASSERT_NE(value.get(), nullptr);
    // The index is stored before the copy is tried and is not taken back. Afterwards the index
    // says 1 while the variable still holds the 10 of element 0.
    EXPECT_EQ(value->SetIndex(1), -1) << "an integer takes no name";
    int32_t index = 0;
    EXPECT_EQ(value->GetIndex(&index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(integer, 10);
    // A later move to an element that converts brings index and variable together again: " 12 "
    // becomes 12.
    EXPECT_EQ(value->SetIndex(4), 0);
    EXPECT_EQ(integer, 12);
}

const char* KindText(Lumaret::Enumeration* value) {
    return dynamic_cast<Lumaret::Implementation::ReferenceCount*>(value)->TypeName();
}

TEST(EnumerationCreation, RefusalsBindingsKindTextsAndTheOwnersLocks) {
    CountingOwner owner;
    int32_t bound = 0;
    bool changed = false;
    EXPECT_EQ(EnumerationImpl<int32_t>::Create(&owner, -1, 0, &bound, nullptr, &changed, nullptr), nullptr);
    EXPECT_EQ(EnumerationImpl<int32_t>::Create(&owner, TensKind(), 3, &bound, nullptr, &changed, nullptr),
              nullptr)
        << "an initial index without an element";
    EXPECT_EQ(EnumerationImpl<int32_t>::Create(&owner, 0x7F7CFF02, 0, &bound, nullptr, &changed, nullptr),
              nullptr)
        << "a kind never registered";
    EXPECT_EQ(EnumerationImpl<int32_t>::Create(&owner, NamesKind(), 0, &bound, nullptr, &changed, nullptr),
              nullptr)
        << "an integer takes no name";
    // None of the four refusals has written to the bound variable, not even the one whose kind
    // exists but whose element does not convert.
    EXPECT_EQ(bound, 0);

    Held<Lumaret::Enumeration> tens(
        EnumerationImpl<int32_t>::Create(&owner, TensKind(), 1, &bound, nullptr, &changed, nullptr));
    ASSERT_NE(tens.get(), nullptr);
    EXPECT_EQ(bound, 20);
    EXPECT_FALSE(changed) << "the first copy flags nothing";
    EXPECT_STREQ(KindText(tens.get()), "Integer Enumeration");
    // The one reference is the holder's; Create leaves no further one behind.
    EXPECT_EQ(tens->GetReferenceCount(), 1);

    const char* name = nullptr;
    Held<Lumaret::Enumeration> names(
        EnumerationImpl<const char*>::Create(&owner, NamesKind(), 0, &name, nullptr, nullptr, nullptr));
    ASSERT_NE(names.get(), nullptr);
    // On two character pointers this compares addresses, so it proves that the pointer was handed
    // over and no text was duplicated.
    EXPECT_EQ(name, kNames[0]) << "the element's own name";
    EXPECT_STREQ(KindText(names.get()), "Key Enumeration");
    Reports nameReports;
    Attach(names.get(), nameReports);
    EXPECT_EQ(names->SetIndex(1), 0);
    EXPECT_EQ(name, kNames[1]);
    EXPECT_EQ(names->SetIndex(0), 0);
    // Already at index 0, so the call returns without a copy; that is why three calls give two
    // reports.
    EXPECT_EQ(names->SetIndex(0), 0);
    EXPECT_EQ(nameReports.changes, 2) << "every move reports: names are never compared";

    // The bound variable is optional. Reads come from the element itself, here 30 at index 2.
    Held<Lumaret::Enumeration> unbound(
        EnumerationImpl<int32_t>::Create(&owner, TensKind(), 2, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(unbound.get(), nullptr);
    int32_t read = 0;
    EXPECT_EQ(unbound->GetInteger(&read), 0);
    EXPECT_EQ(read, 30);

    // Earlier calls have used the same owner, so the checks compare with the counts taken here and
    // not with zero.
    const int reads = owner.reads, writes = owner.writes;
    EXPECT_EQ(tens->GetIndex(&read), 0);
    EXPECT_EQ(owner.reads, reads + 1) << "the owner's read lock";
    EXPECT_EQ(tens->SetIndex(0), 0);
    // At least one write lock is required, and further ones are allowed, whereas the read above
    // must take exactly one.
    EXPECT_GE(owner.writes, writes + 1) << "the owner's write lock";
    EXPECT_EQ(bound, 10);
    EXPECT_TRUE(changed);
}

} // namespace
} // namespace enumeration_values_test
