// The universal key access storage through a test structure built with the attach functions: routing
// in storage order, modification records and read hooks, triggers under the write lock, actions
// folded into pending records, key iteration and child linking.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniKeyAccess.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/framework/tests/WritableTesting.h"

namespace {

using Lumaret::Implementation::AttachRecordKeyTable;
using Lumaret::Implementation::KeyModification;
using Lumaret::Implementation::KeyModificationMap;
using Lumaret::Implementation::KeyReadHook;
using Lumaret::Implementation::KeyReadHookMap;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::ReportBacker;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
using Lumaret::Implementation::TriggerRecord;
using ReadWriteUniKeyAccess =
    Lumaret::Implementation::UniKeyAccess<Lumaret::Implementation::ReadWriteAccessStorage>;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::WriteLock;
namespace ValueType = Lumaret::ValueType;

// The typed keyed slots over the storage's primitives, each under its lock; only real writes are
// offered (they make a pending key valid), every other write answers 140.
class TestUniversal
    : public ReadWriteUniKeyAccess,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    TestUniversal() : ReadWriteUniKeyAccess("TestUniversal") {}

    // The typed reads below hand the storage's primitive to Read as a callable, so the lock is
    // held before the primitive starts and until it has given its code.
    int32_t GetBoolean(const char* key, bool* out) override {
        return Read([&] { return RawBoolean(key, out); });
    }
    int32_t GetInteger(const char* key, int32_t* out) override {
        return Read([&] { return RawInteger(key, out); });
    }
    int32_t GetReal(const char* key, double* out) override {
        return Read([&] { return RawReal(key, out); });
    }
    int32_t GetIdentifier(const char* key, Lumaret::Guid* out) override {
        return Read([&] { return RawGuid(key, out); });
    }
    int32_t GetAlias(const char* key, const char** out) override {
        return Read([&] { return RawName(key, out); });
    }
    int32_t GetOpaque(const char* key, int32_t* out) override {
        return Read([&] { return RawOpaque(key, out); });
    }
    // Wraps the caller's memory in a buffer record, capacity first, and passes it to the record
    // overload. No lock is taken here, because that overload takes it through Read.
    int32_t Get(const char* key, char* buffer, int32_t capacity) override {
        Lumaret::StringBuffer record{capacity, buffer};
        return Get(key, &record);
    }
    int32_t Get(const char* key, Lumaret::StringBuffer* record) override {
        return Read([&] { return RawString(key, record); });
    }
    int32_t Get(const char* key, char16_t* buffer, int32_t capacity) override {
        Lumaret::WStringBuffer record{capacity, buffer};
        return Get(key, &record);
    }
    int32_t Get(const char* key, Lumaret::WStringBuffer* record) override {
        return Read([&] { return RawWString(key, record); });
    }
    int32_t GetStructure(const char* key, Lumaret::ReadOnlyStructure** out) override {
        return Read([&] { return RawStructure(key, out); });
    }
    int32_t GetList(const char* key, Lumaret::ReadOnlyList** out) override {
        return Read([&] { return RawList(key, out); });
    }
    int32_t GetEnumeration(const char* key, Lumaret::ReadOnlyEnumeration** out) override {
        return Read([&] { return RawEnumeration(key, out); });
    }
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override {
        return Read([&] { return RawStructure(key, out); });
    }
    int32_t GetList(const char* key, Lumaret::List** out) override {
        return Read([&] { return RawList(key, out); });
    }
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration** out) override {
        return Read([&] { return RawEnumeration(key, out); });
    }
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList** out) override {
        return Read([&] { return RawDynamicList(key, out); });
    }

    // The write lock covers the whole sequence of hook, lookup, store and record update, so a
    // reader under the same lock sees the new value together with its valid state.
    int32_t SetReal(const char* key, double value) override {
        WriteLock lock(this);
        // Runs before the owner is looked up, so a store triggers the key's read hook just as a
        // read does; the hook test counts on this refresh.
        RunReadHook(key);
        int32_t type = ValueType::kNone;
        Lumaret::Implementation::HeavyKeyAccessor* owner = FindOwner(key, &type);
        // No held accessor knows the key. This is the same code 100 that the raw GetReal gives for
        // a missing key.
        if (owner == nullptr) return 100;
        // The store goes to the accessor that owns the key through its typed write face, so it
        // does not come back into this override.
        const int32_t answer =
            static_cast<Lumaret::KeyAccess::Write::BasicTypes*>(owner)->SetReal(key, value);
        // The state is touched after a successful store alone: a refused write leaves a pending
        // key pending. A key without a modification record gives null here and has nothing to
        // mark.
        if (answer == 0)
            if (KeyModification* record = Modification(key)) record->state = 1;
        return answer;
    }
    int32_t SetBoolean(const char*, bool) override { return 140; }
    int32_t SetInteger(const char*, int32_t) override { return 140; }
    int32_t SetIdentifier(const char*, Lumaret::Guid) override { return 140; }
    int32_t SetAlias(const char*, const char*) override { return 140; }
    int32_t SetOpaque(const char*, int32_t) override { return 140; }
    using Lumaret::KeyAccess::Write::String::Set;
    using Lumaret::KeyAccess::Write::WString::Set;
    // The using declarations above keep the base forms of Set visible, since a Set declared in
    // this class would hide them by name.
    int32_t Set(const char*, int32_t, const char*) override { return 140; }
    int32_t Set(const char*, int32_t, const char16_t*) override { return 140; }
    int32_t SetStructure(const char*, Lumaret::ReadOnlyStructure*) override { return 140; }
    int32_t SetList(const char*, Lumaret::ReadOnlyList*) override { return 140; }
    int32_t SetEnumeration(const char*, Lumaret::ReadOnlyEnumeration*) override { return 140; }

    // Counts the accessors the storage holds: two when a table and flags were attached, one for a
    // table alone.
    size_t HeldCount() const { return Held().size(); }

private:
    // The result of the call is formed before the lock's destructor runs, so the primitive works
    // entirely under the read lock.
    template <class Call> int32_t Read(Call call) {
        ReadLock lock(this);
        return call();
    }
};

// A child structure that notes the link its parent gives it.
class Child : public writable_testing::SlotStructure, public ReportBackerSimple {
public:
    // Notes both arguments for the test and then passes them on, so that the base still makes the
    // real link to the parent.
    uintptr_t SetParent(ReportBacker* parent, uintptr_t value) override {
        parent_ = parent;
        value_ = value;
        return ReportBackerSimple::SetParent(parent, value);
    }
    int32_t AddObserver(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
    ReportBacker* parent_ = nullptr;
    uintptr_t value_ = 99;
};

// An empty list that can stand in a record as a child. It has no elements, so both GetAt forms
// answer -30 whatever the index, and its iterators are null.
class ChildList
    : public Lumaret::List,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::NotThreadSafe>,
      public ReportBackerSimple {
public:
    ChildList() : ReferenceCount("ChildList") {}
    Lumaret::ReadOnlyDataIterator* CreateIterator() override { return nullptr; }
    Lumaret::DataIterator* CreateReadWriteIterator() override { return nullptr; }
    int32_t GetAt(uint32_t, Lumaret::Access::Read::ReadOnlyAccessor**) override { return -30; }
    int32_t GetAt(int32_t, Lumaret::Access::Accessor**) override { return -30; }
    int32_t GetCount() override { return 0; }
    uintptr_t SetParent(ReportBacker* parent, uintptr_t value) override {
        parent_ = parent;
        value_ = value;
        return ReportBackerSimple::SetParent(parent, value);
    }
    ReportBacker* parent_ = nullptr;
    uintptr_t value_ = 99;
};

// An enumeration child that notes the link its parent gives it; its value faces answer 130 to reads and
// 140 to writes.
class ChildEnumeration : public Lumaret::Enumeration,
                         public Lumaret::Implementation::ReferenceCount,
                         public Lumaret::Implementation::NotThreadSafe,
                         public ReportBackerSimple {
public:
    ChildEnumeration() : ReferenceCount("ChildEnumeration") {}
    uintptr_t SetParent(ReportBacker* parent, uintptr_t value) override {
        parent_ = parent;
        value_ = value;
        return ReportBackerSimple::SetParent(parent, value);
    }
    bool GetID(int32_t*) override { return false; }
    int32_t GetCount() override { return 0; }
    // There is no current element to name, so the index read answers 120 and leaves the output
    // untouched.
    int32_t GetIndex(int32_t*) override { return 120; }
    int32_t SetIndex(int32_t) override { return -30; }
    int32_t GetType() override { return ValueType::kNone; }
    int32_t GetBoolean(bool*) override { return 130; }
    int32_t GetInteger(int32_t*) override { return 130; }
    int32_t GetReal(double*) override { return 130; }
    int32_t GetIdentifier(Lumaret::Guid*) override { return 130; }
    int32_t GetAlias(const char**) override { return 130; }
    int32_t GetOpaque(int32_t*) override { return 130; }
    int32_t GetLength() override { return 0; }
    int32_t Get(char*, int32_t) override { return 130; }
    int32_t Get(Lumaret::StringBuffer*) override { return 130; }
    int32_t Get(char16_t*, int32_t) override { return 130; }
    int32_t Get(Lumaret::WStringBuffer*) override { return 130; }
    int32_t GetStructure(Lumaret::ReadOnlyStructure**) override { return 130; }
    int32_t GetList(Lumaret::ReadOnlyList**) override { return 130; }
    int32_t GetEnumeration(Lumaret::ReadOnlyEnumeration**) override { return 130; }
    int32_t GetStructure(Lumaret::Structure**) override { return 130; }
    int32_t GetList(Lumaret::List**) override { return 130; }
    int32_t GetEnumeration(Lumaret::Enumeration**) override { return 130; }
    int32_t GetDynamicList(Lumaret::DynamicList**) override { return 130; }
    int32_t SetBoolean(bool) override { return 140; }
    int32_t SetInteger(int32_t) override { return 140; }
    int32_t SetReal(double) override { return 140; }
    int32_t SetIdentifier(Lumaret::Guid) override { return 140; }
    int32_t SetAlias(const char*) override { return 140; }
    int32_t SetOpaque(int32_t) override { return 140; }
    using Lumaret::Access::Write::String::Set;
    using Lumaret::Access::Write::WString::Set;
    int32_t Set(int32_t, const char*) override { return 140; }
    int32_t Set(int32_t, const char16_t*) override { return 140; }
    int32_t SetStructure(Lumaret::ReadOnlyStructure*) override { return 140; }
    int32_t SetList(Lumaret::ReadOnlyList*) override { return 140; }
    int32_t SetEnumeration(Lumaret::ReadOnlyEnumeration*) override { return 140; }
    int32_t AddInteger(int32_t) override { return 140; }
    int32_t AddReal(double) override { return 140; }
    int32_t MultiplyInteger(int32_t) override { return 140; }
    int32_t MultiplyReal(double) override { return 140; }
    ReportBacker* parent_ = nullptr;
    // Starts at 99 and not at 0, because an enumeration is linked with the value 0; a zero here
    // therefore proves that SetParent was called.
    uintptr_t value_ = 99;
};

// The top of a report chain: counts the changes reported to it.
class Counter : public ReportBackerSimple {
public:
    int changes = 0;
    // Returns the new count, so the answer to a report is nonzero.
    int32_t ForwardChange(ReportPath*, uintptr_t) override { return ++changes; }
};

// The plain memory that the storage reads and writes by offset. The three object pointers are not
// owned by the record: whoever puts an object there must also release it.
struct Record {
    double scale = 2.5;
    int32_t count = 7;
    // This name is also given as a flag by the fixture, which lets the tests see which accessor
    // answers for a key that both hold.
    double both = 1.0;
    TriggerRecord go{};
    Lumaret::Structure* child = nullptr;
    Lumaret::List* list = nullptr;
    Lumaret::Enumeration* choice = nullptr;
};

// A row ties a key to a type code and to its field's offset; the last column, the place of a
// changed mark, is -1 here for none. The order matters twice: the iteration test expects it, and
// the flagless test uses the first two rows as a table of their own.
const KeyTableRow kTable[] = {
    {"scale", ValueType::kReal, 0, 0, offsetof(Record, scale), -1},
    {"count", ValueType::kInteger, 0, 0, offsetof(Record, count), -1},
    {"both", ValueType::kReal, 0, 0, offsetof(Record, both), -1},
    {"go", ValueType::kTrigger, 0, 0, offsetof(Record, go), -1},
    {"child", ValueType::kStructure, 0, 0, offsetof(Record, child), -1},
    {"list", ValueType::kList, 0, 0, offsetof(Record, list), -1},
    {"choice", ValueType::kEnumeration, 0, 0, offsetof(Record, choice), -1},
};

// The record, the modified byte and the counter are members, so they outlive the structure, which
// TearDown releases before the fixture's members are destroyed.
class Storage : public ::testing::Test {
protected:
    void SetUp() override {
        // The attach function fills the new structure and gives it back as a base pointer, hence
        // the cast. The value 0x1E becomes the structure type, and the byte at modified_ is set
        // when a change is made.
        structure_ = static_cast<TestUniversal*>(
            AttachRecordKeyTable(new TestUniversal, &record_, &record_ + 1, std::begin(kTable),
                                 std::end(kTable), 0x1E, {"both", "bold"}, &modified_));
        ASSERT_NE(structure_, nullptr);
        // Links the structure below the counter, so that the changes it reports can be counted by
        // the tests.
        structure_->SetParent(&counter_, 0);
    }
    void TearDown() override { Release(structure_); }
    // The two casts lead through the counting implementation to the interface, which names one
    // definite base path for the call.
    static void Release(TestUniversal* structure) {
        static_cast<Lumaret::ReferenceCount*>(
            static_cast<Lumaret::Implementation::ReferenceCount*>(structure))
            ->Release();
    }

    Record record_;
    uint8_t modified_ = 0;
    Counter counter_;
    TestUniversal* structure_ = nullptr;
};

TEST_F(Storage, ArrayKeyAccessorAnswersBeforeTheFlagAccessor) {
    EXPECT_EQ(structure_->HeldCount(), 2u);
    // The table's accessor is asked first, so the key found in both places has the type of its row
    // and not that of a flag.
    EXPECT_EQ(structure_->GetType("both"), ValueType::kReal);
    EXPECT_EQ(structure_->GetType("bold"), ValueType::kFlag);
    EXPECT_EQ(structure_->GetType("missing"), -1);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(structure_)->GetLength("missing"), 0);
    double value = 0;
    // The raw storage answers 100 for an unknown key, while GetType gives -1 and GetLength gives
    // 0. The converting stack at the end of these tests answers -1 for the same case.
    EXPECT_EQ(structure_->GetReal("missing", &value), 100);
    EXPECT_EQ(structure_->RawFlag("bold"), 0);
    int32_t identifier = 0;
    EXPECT_TRUE(structure_->GetStructureType(&identifier));
    EXPECT_EQ(identifier, 0x1E);
    std::vector<std::string> keys;
    Lumaret::KeyDataIterator* iterator = structure_->CreateKeyIterator();
    // The iterator already stands on its first key when it is created, so the key is taken before
    // Next; a loop that advanced first would lose "scale".
    do keys.emplace_back(iterator->GetKey());
    while (iterator->Next());
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
    // Seven table keys are followed by two flags. The shared name appears twice, because the
    // iteration goes through one accessor after the other without dropping duplicates.
    EXPECT_EQ(keys, (std::vector<std::string>{"scale", "count", "both", "go", "child", "list", "choice",
                                              "both", "bold"}));
}

TEST(StorageWithoutFlags, HoldsOneAccessorAndNoKeysGiveNoIterator) {
    Record record;
    // Two rows, no flags, no structure type (-1) and no modified byte: the optional parts can all
    // be left out.
    auto* plain = static_cast<TestUniversal*>(
        AttachRecordKeyTable(new TestUniversal, &record, &record + 1, kTable, kTable + 2, -1, {}, nullptr));
    EXPECT_EQ(plain->HeldCount(), 1u);
    EXPECT_FALSE(plain->GetStructureType(nullptr));
    static_cast<Lumaret::ReferenceCount*>(static_cast<Lumaret::Implementation::ReferenceCount*>(plain))
        ->Release();
    // An empty row range still makes a structure, but with no key to stand on both kinds of
    // iterator are null.
    auto* empty = static_cast<TestUniversal*>(
        AttachRecordKeyTable(new TestUniversal, &record, &record + 1, kTable, kTable, -1, {}, nullptr));
    EXPECT_EQ(empty->CreateKeyIterator(), nullptr);
    EXPECT_EQ(empty->CreateIterator(), nullptr);
    static_cast<Lumaret::ReferenceCount*>(static_cast<Lumaret::Implementation::ReferenceCount*>(empty))
        ->Release();
    // A null structure is answered with null, so a failed creation can be passed straight through
    // the attach function.
    EXPECT_EQ(AttachRecordKeyTable(static_cast<ReadWriteUniKeyAccess*>(nullptr), &record, &record + 1, kTable,
                                   kTable + 2, -1, {}, nullptr),
              nullptr);
}

TEST_F(Storage, RecordStatesGiveGoneOrIndeterminate) {
    // The states are 2 for gone, 0 for pending and 1 for valid. The 7 shows that a state outside
    // these is treated like a pending one, with the answer 120.
    KeyModification gone{2}, pending{0}, odd{7}, valid{1};
    structure_->SetModifications(
        KeyModificationMap{{"scale", &gone}, {"count", &pending}, {"both", &odd}, {"go", &valid}});
    double real = 0;
    int32_t integer = 0;
    bool boolean = false;
    EXPECT_EQ(structure_->GetReal("scale", &real), 150);
    EXPECT_EQ(structure_->GetInteger("count", &integer), 120);
    EXPECT_EQ(structure_->GetReal("both", &real), 120);
    // A valid record lets the read through, and a trigger key can be read as a boolean.
    EXPECT_EQ(structure_->GetBoolean("go", &boolean), 0);
    Lumaret::ReadOnlyEnumeration* readOnly = nullptr;
    Lumaret::Enumeration* writable = nullptr;
    KeyModification goneChoice{2};
    structure_->SetModifications(KeyModificationMap{{"choice", &goneChoice}});
    // The field is null, so the read itself fails with -1. Had the gone record been consulted, the
    // answer would have been 150 as for "scale".
    EXPECT_EQ(structure_->GetEnumeration("choice", &readOnly), -1)
        << "on the read-write storage a code-90 key is read past its record, also read-only";
    EXPECT_EQ(structure_->GetEnumeration("choice", &writable), -1) << "the writable read skips the records";
}

TEST_F(Storage, ActionsOnPendingRecordsFoldIntoOffsetAndScale) {
    // A pending record stands for an unknown value x with a scale and an offset. Both start at 1,
    // so the value to come is x * 1 + 1.
    KeyModification pending{0, 1.0, 1.0};
    structure_->SetModifications(KeyModificationMap{{"scale", &pending}});
    // Multiplying must scale the offset too: (x * 1 + 1) * 2 is x * 2 + 2, which gives 2.0 in both
    // fields.
    EXPECT_EQ(structure_->MultiplyReal("scale", 2.0), 0);
    EXPECT_EQ(pending.scale, 2.0);
    EXPECT_EQ(pending.offset, 2.0);
    EXPECT_EQ(modified_, 1) << "a folded change is a change the record's owner must apply";
    EXPECT_EQ(counter_.changes, 1) << "one change of the whole structure per action";
    // Adding moves the offset alone: 2.0 + 3 is 5.0, so the folded action is now x * 2 + 5.
    EXPECT_EQ(structure_->AddInteger("scale", 3), 0) << "integers go through the real form";
    EXPECT_EQ(pending.offset, 5.0);
    EXPECT_EQ(counter_.changes, 2);
    double value = 0;
    EXPECT_EQ(structure_->GetReal("scale", &value), 120);
    EXPECT_EQ(record_.scale, 2.5) << "nothing reached the record";
    // A real store ends the pending state. The folded scale and offset are not applied to it: the
    // value read back is 4.0 as written.
    EXPECT_EQ(structure_->SetReal("scale", 4.0), 0);
    EXPECT_EQ(pending.state, 1);
    EXPECT_EQ(structure_->GetReal("scale", &value), 0);
    EXPECT_EQ(value, 4.0);
    // The record is valid now, so the sum 4.0 + 1.5 goes into the field itself instead of into the
    // offset.
    EXPECT_EQ(structure_->AddReal("scale", 1.5), 0);
    EXPECT_EQ(record_.scale, 5.5) << "a valid record reads and writes through the structure";
    KeyModification gone{2};
    structure_->SetModifications(KeyModificationMap{{"scale", &gone}});
    EXPECT_EQ(structure_->AddReal("scale", 1.0), 150);
    EXPECT_EQ(structure_->MultiplyInteger("scale", 2), 150);
    // The count still stands at 2 from the two folded actions: the store, the addition to the
    // valid key and the two refused actions added no report.
    EXPECT_EQ(counter_.changes, 2);
}

// What the action saw, filled in by ProbeAction. The depth starts at -1 so that an action that did
// not run cannot be mistaken for one that ran without a lock.
struct TriggerProbe {
    TestUniversal* structure;
    Lumaret::Structure* calledWith = nullptr;
    int32_t writeDepth = -1;
};

void ProbeAction(Lumaret::Structure* structure, void* data) {
    auto* probe = static_cast<TriggerProbe*>(data);
    probe->calledWith = structure;
    // The depth is taken inside the action, while Trigger still holds its lock; the test could not
    // see it after the call.
    probe->writeDepth = probe->structure->Inspect().writeDepth;
}

TEST_F(Storage, TriggerRunsTheActionUnderTheWriteLock) {
    TriggerProbe probe{structure_};
    // The record pairs the action with the data pointer that is handed to it, here the probe.
    record_.go = {&ProbeAction, &probe, nullptr};
    EXPECT_EQ(structure_->Trigger("go"), 0);
    EXPECT_EQ(probe.calledWith, static_cast<Lumaret::Structure*>(structure_));
    EXPECT_EQ(probe.writeDepth, 1);
    // A key of another type, an unknown key and a flag all get the same 130, so the code does not
    // tell whether the key exists.
    EXPECT_EQ(structure_->Trigger("scale"), 130);
    EXPECT_EQ(structure_->Trigger("missing"), 130);
    EXPECT_EQ(structure_->Trigger("bold"), 130);
    record_.go = {nullptr, &probe, nullptr};
    EXPECT_EQ(structure_->Trigger("go"), -1) << "the owner's GetTrigger failure";
}

// A hook whose activity the test switches by hand and which counts its refreshes.
class Hook : public Lumaret::Implementation::ReadHookObject {
public:
    bool active = false;
    int refreshes = 0;
    bool IsActive() override { return active; }
    void Refresh() override { ++refreshes; }
};

TEST_F(Storage, ReadHooksRunBeforeReadsWithTheNullKeyAsDefault) {
    Hook own, fallback;
    KeyReadHook ownRecord{&own, "always"}, fallbackRecord{&fallback, ""};
    // The entry under the null key serves keys that have no entry of their own: "both" falls back
    // on it, while "scale" uses its own.
    structure_->SetReadHooks(KeyReadHookMap{{"scale", &ownRecord}, {nullptr, &fallbackRecord}});
    double value = 0;
    EXPECT_EQ(structure_->GetReal("scale", &value), 0);
    EXPECT_EQ(own.refreshes, 1) << "a hook with a text always applies";
    EXPECT_EQ(structure_->GetReal("both", &value), 0);
    EXPECT_EQ(fallback.refreshes, 0) << "an inactive hook without text does nothing";
    fallback.active = true;
    // The same read as before now refreshes, because nothing but the hook's activity has changed.
    EXPECT_EQ(structure_->GetReal("both", &value), 0);
    EXPECT_EQ(fallback.refreshes, 1);
    EXPECT_EQ(structure_->SetReal("both", 3.0), 0);
    EXPECT_EQ(fallback.refreshes, 2) << "stores run the hook too";
    // The reads and the store of "both" did not touch the hook that belongs to "scale".
    EXPECT_EQ(own.refreshes, 1);
}

TEST_F(Storage, LinkChildrenNamesStructuresAndListsByTheirKeyAndEnumerationsByZero) {
    auto* child = new Child;
    auto* list = new ChildList;
    auto* choice = new ChildEnumeration;
    // The record takes plain pointers, so the one reference from each creation stays with the
    // test, which gives it back at the end.
    record_.child = child;
    record_.list = list;
    record_.choice = choice;
    structure_->LinkChildren();
    // The parent is compared as the base subobject that the children receive; the structure has
    // several bases, so the cast spells out which of them is meant.
    auto* const self = static_cast<ReportBacker*>(static_cast<ReportBackerSimple*>(structure_));
    EXPECT_EQ(child->parent_, self);
    EXPECT_EQ(list->parent_, self);
    EXPECT_EQ(choice->parent_, self);
    // The link value is the key's text pointer carried as an integer, so it is turned back into a
    // pointer before the comparison.
    EXPECT_STREQ(reinterpret_cast<const char*>(child->value_), "child");
    EXPECT_STREQ(reinterpret_cast<const char*>(list->value_), "list");
    EXPECT_EQ(choice->value_, 0u) << "an enumeration's link carries no key";
    for (Lumaret::Implementation::ReferenceCount* part :
         std::initializer_list<Lumaret::Implementation::ReferenceCount*>{child, list, choice})
        EXPECT_EQ(part->GetReferenceCount(), 1) << "the reference of each read is given back";
    // Cleared before the children are released, because the structure lives on until TearDown and
    // must not be left with pointers to destroyed objects.
    record_ = Record{};
    static_cast<Lumaret::Implementation::ReferenceCount*>(child)->Release();
    static_cast<Lumaret::Implementation::ReferenceCount*>(list)->Release();
    static_cast<Lumaret::Implementation::ReferenceCount*>(choice)->Release();
}

// Values picked for conversion: a hexadecimal number between blanks, a wide truth word, a negative
// real that shows the rounding, and an alias that names it.
struct Mixed {
    uint8_t yes = 1;
    int32_t count = -7;
    double real = -1.5;
    char text[16] = " 0x10 ";
    char16_t wide[8] = u"Nyet";
    const char* alias = "real";
    int32_t opaque = 3;
};

// The stand-alone accessor is the converting read-only stack over the read-only storage: texts parse
// as numbers and truth words, aliases are followed, flags and table keys iterate in storage order.
TEST(ReadOnlyStorage, TheStandAloneAccessorConvertsOverTheStorage) {
    Mixed record;
    const KeyTableRow table[] = {
        {"yes", ValueType::kBoolean, 0, 0, offsetof(Mixed, yes), -1},
        {"count", ValueType::kInteger, 0, 0, offsetof(Mixed, count), -1},
        {"real", ValueType::kReal, 0, 0, offsetof(Mixed, real), -1},
        {"text", ValueType::kString, 16, 0, offsetof(Mixed, text), -1},
        {"wide", ValueType::kWString, 8, 0, offsetof(Mixed, wide), -1},
        {"alias", ValueType::kAlias, 0, 0, offsetof(Mixed, alias), -1},
        {"opaque", ValueType::kNone, 0, 0, offsetof(Mixed, opaque), -1},
    };
    // The flag list has no count; the null entry ends it.
    static const char* const kFlags[] = {"bold", nullptr};
    structure_testing::Held<Lumaret::ReadOnlyStructure> readOnly(
        Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::Create(
            &record, &record + 1, std::begin(table), std::end(table), 0x2E, kFlags));
    ASSERT_NE(readOnly.get(), nullptr);
    using structure_testing::Answer;
    using structure_testing::Read;
    using structure_testing::Target;
    // The blanks around the number are skipped and the prefix selects base 16, so " 0x10 " reads
    // as 16.
    EXPECT_EQ(Read(readOnly.get(), "text", Target::kInteger), (Answer{0, "16"}));
    EXPECT_EQ(Read(readOnly.get(), "wide", Target::kBoolean), (Answer{0, "false"}));
    // The alias leads to "real", and -1.5 is rounded down, not toward zero: the answer is -2.
    EXPECT_EQ(Read(readOnly.get(), "alias", Target::kInteger), (Answer{0, "-2"}));
    // A flag has no field in the record; being in the list is enough for it to read as true.
    EXPECT_EQ(Read(readOnly.get(), "bold", Target::kBoolean), (Answer{0, "true"}));
    EXPECT_EQ(Read(readOnly.get(), "opaque", Target::kInteger).code, -1);
    EXPECT_EQ(Read(readOnly.get(), "missing", Target::kInteger).code, -1);
    EXPECT_EQ(readOnly->GetType("bold"), ValueType::kFlag);
    EXPECT_EQ(structure_testing::KeyNames(readOnly.get()),
              (std::vector<std::string>{"yes", "count", "real", "text", "wide", "alias", "opaque", "bold"}));
    int32_t type = 0;
    EXPECT_TRUE(readOnly->GetStructureType(&type));
    EXPECT_EQ(type, 0x2E);
}

} // namespace
