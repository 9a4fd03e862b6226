// Lists of structures and their iterators: the list's answers on empty and filled lists, the position
// layer every iterator shares, the counts and locks an iterator holds on the list (checked from a
// second thread with TryLock), the read-write values through the elements' "Default", the key copies,
// and inserting and deleting through the dynamic iterator with the owner's callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/KeyTables.h"
#include "title/framework/KeyWrites.h"
#include "title/framework/ListIterators.h"
#include "title/framework/Lists.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/framework/tests/WritableTesting.h"

namespace lists_test {
namespace {

using framework_testing::ExclusiveSide;
using framework_testing::ReadSide;
using framework_testing::WriteSide;
using Lumaret::Guid;
using Lumaret::Structure;
using Lumaret::Implementation::CopyKeyValue;
using Lumaret::Implementation::CopyStructureValues;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
using Lumaret::Implementation::VectorList;
using Lumaret::Implementation::UA_Details::UniversalKeyAccessor;
using structure_testing::Held;
namespace ValueType = Lumaret::ValueType;

using OwnerObject = framework_testing::TransactionObject<Lumaret::Implementation::MutexThreadSafe>;
using StructureList = VectorList<Structure*>;

// An element: "Default" an integer, or an alias naming "other", or a GUID; a long text.
struct Element {
    int32_t value = 0;
    int32_t other = 0;
    const char* alias = "other";
    Guid guid{};
    char text[256] = "";
};
const KeyTableRow kPlainRows[] = {
    {"Default", ValueType::kInteger, 0, 0, offsetof(Element, value), -1},
    {"other", ValueType::kInteger, 0, 0, offsetof(Element, other), -1},
};
const KeyTableRow kAliasRows[] = {
    {"Default", ValueType::kAlias, 0, 0, offsetof(Element, alias), -1},
    {"other", ValueType::kInteger, 0, 0, offsetof(Element, other), -1},
};
const KeyTableRow kGuidRows[] = {
    {"Default", ValueType::kGuid, 0, 0, offsetof(Element, guid), -1},
};
const KeyTableRow kTextRows[] = {
    {"Default", ValueType::kInteger, 0, 0, offsetof(Element, value), -1},
    {"text", ValueType::kString, 256, 0, offsetof(Element, text), -1},
    {"Value", ValueType::kAlias, 0, 0, offsetof(Element, alias), -1},
};

// The owner of a list: its elements are universal accessors over records it keeps, locked through
// the owner. Its callbacks make elements valued 100 + index (appended: 200), erase them from the list,
// and refuse while refuse is set; each counts its calls.
class Owner {
public:
    explicit Owner(int32_t count, bool appendable = true) {
        list = new StructureList(&object, Insert, Delete, appendable ? Append : nullptr, this, &changed);
        for (int32_t i = 0; i < count; ++i) list->Append(Make(i, kPlainRows));
    }
    ~Owner() {
        static_cast<Lumaret::ReferenceCount*>(list)->Release();
        for (Structure* s : made) static_cast<Lumaret::ReferenceCount*>(s)->Release();
    }
    template <size_t N> Structure* Make(int32_t value, const KeyTableRow (&rows)[N]) {
        Element& record = records.emplace_back();
        record.value = value;
        Structure* const s =
            UniversalKeyAccessor::Create(&object, &record, &record + 1, rows, rows + N, -1, kFlags, nullptr);
        made.push_back(s);
        return s;
    }
    Lumaret::ThreadSafety* Locks() { return &object; }

    static constexpr const char* kFlags[] = {"bold", nullptr};
    OwnerObject object;
    StructureList* list = nullptr;
    std::deque<Element> records;
    std::vector<Structure*> made;
    bool changed = false;
    bool refuse = false;
    int calls = 0;

private:
    static bool Insert(void* user, int32_t index) {
        auto* const self = static_cast<Owner*>(user);
        ++self->calls;
        if (self->refuse) return false;
        self->list->Insert(self->Make(100 + index, kPlainRows), index);
        return true;
    }
    static bool Delete(void* user, int32_t index) {
        auto* const self = static_cast<Owner*>(user);
        ++self->calls;
        if (self->refuse) return false;
        self->list->Erase(index);
        return true;
    }
    static bool Append(void* user) {
        auto* const self = static_cast<Owner*>(user);
        ++self->calls;
        if (self->refuse) return false;
        self->list->Append(self->Make(200, kPlainRows));
        return true;
    }
};

int32_t CountOf(Lumaret::ReferenceCount* object) {
    return object->GetReferenceCount();
}

// The current element's "Default" as an integer, or the code of the failed read.
int32_t ValueOf(Lumaret::Access::Read::BasicTypes* iterator) {
    int32_t value = 0;
    const int32_t answer = iterator->GetInteger(&value);
    return answer == 0 ? value : -1000 - answer;
}

// The top of a report chain: counts the changes that reach it.
class Counter : public ReportBackerSimple {
public:
    int changes = 0;
    int32_t ForwardChange(ReportPath*, uintptr_t) override { return ++changes; }
};

TEST(Lists, EmptyListsAnswerNullAndCallbacksAreTheOnlyWayIn) {
    Owner bare(0, false);
    EXPECT_EQ(bare.list->CreateIterator(), nullptr);
    EXPECT_EQ(bare.list->CreateReadWriteIterator(), nullptr);
    EXPECT_EQ(bare.list->CreateDynamicIterator(), nullptr);
    EXPECT_EQ(bare.list->GetCount(), 0);
    EXPECT_EQ(bare.list->AppendElement(), -40);
    EXPECT_EQ(bare.calls, 0);
    Lumaret::Access::Read::ReadOnlyAccessor* read = nullptr;
    Lumaret::Access::Accessor* write = nullptr;
    EXPECT_EQ(bare.list->GetAt(0u, &read), 0);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(bare.list->GetAt(0, &write), 0);
    EXPECT_EQ(write, nullptr);
    EXPECT_EQ(bare.list->GetAt(0u, nullptr), -30);
    EXPECT_EQ(bare.list->GetAt(0, static_cast<Lumaret::Access::Accessor**>(nullptr)), -30);

    Owner owner(0);
    owner.refuse = true;
    EXPECT_EQ(owner.list->AppendElement(), -1);
    owner.refuse = false;
    EXPECT_EQ(owner.list->AppendElement(), 0);
    Held<Lumaret::DynamicDataIterator> first(owner.list->CreateDynamicIterator());
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(ValueOf(first.get()), 200);
}

TEST(Lists, IndicesOutsideTheListStoreNull) {
    Owner owner(2);
    for (const int32_t index : {-1, 2}) {
        auto* read = reinterpret_cast<Lumaret::Access::Read::ReadOnlyAccessor*>(&owner);
        auto* write = reinterpret_cast<Lumaret::Access::Accessor*>(&owner);
        EXPECT_EQ(owner.list->GetAt(static_cast<uint32_t>(index), &read), 0) << index;
        EXPECT_EQ(read, nullptr) << index;
        EXPECT_EQ(owner.list->GetAt(index, &write), 0) << index;
        EXPECT_EQ(write, nullptr) << index;
    }
    Held<Lumaret::Access::Read::ReadOnlyAccessor> second;
    ASSERT_EQ(owner.list->GetAt(1u, second.out()), 0);
    EXPECT_EQ(ValueOf(second.get()), 1);
    Held<Lumaret::Access::Accessor> first;
    ASSERT_EQ(owner.list->GetAt(0, first.out()), 0);
    EXPECT_EQ(ValueOf(first.get()), 0);
}

TEST(Lists, ArrayEditsHoldNoReferencesAndReportOnlyWithAParent) {
    Owner owner(0);
    Structure* const a = owner.Make(1, kPlainRows);
    Structure* const b = owner.Make(2, kPlainRows);
    Counter top;
    owner.list->Append(a);
    EXPECT_EQ(top.changes, 0);
    static_cast<ReportBackerSimple*>(owner.list)->SetParent(&top, 0);
    owner.list->Insert(b, 1 + 5); // above the count: appended
    owner.list->Insert(b, 0);
    owner.list->Erase(3); // outside: nothing removed
    EXPECT_EQ(top.changes, 3);
    ASSERT_EQ(owner.list->Elements(), (std::vector<Structure*>{b, a, b}));
    EXPECT_EQ(CountOf(a), 1);
    EXPECT_EQ(CountOf(b), 1);
    owner.list->Erase(0);
    EXPECT_EQ(owner.list->Elements(), (std::vector<Structure*>{a, b}));
    EXPECT_EQ(CountOf(b), 1);
}

// The three iterator kinds over one list, as a caller makes them.
struct Kind {
    const char* name;
    Lumaret::ReadOnlyIteration* (*make)(StructureList*);
};
const Kind kKinds[] = {
    {"read-only", [](StructureList* l) -> Lumaret::ReadOnlyIteration* { return l->CreateIterator(); }},
    {"read-write",
     [](StructureList* l) -> Lumaret::ReadOnlyIteration* { return l->CreateReadWriteIterator(); }},
    {"dynamic", [](StructureList* l) -> Lumaret::ReadOnlyIteration* { return l->CreateDynamicIterator(); }},
};

Lumaret::ReadOnlyDataIterator* AsData(Lumaret::ReadOnlyIteration* iteration) {
    return dynamic_cast<Lumaret::ReadOnlyDataIterator*>(iteration);
}

TEST(ListIterators, PositionLayerEdgesForEveryKind) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        {
            Owner one(1);
            Held<Lumaret::ReadOnlyIteration> it(kind.make(one.list));
            EXPECT_FALSE(it->Next());
            EXPECT_FALSE(it->Previous());
            EXPECT_EQ(ValueOf(AsData(it.get())), 0);
        }
        Owner owner(3);
        Held<Lumaret::ReadOnlyIteration> it(kind.make(owner.list));
        Lumaret::ReadOnlyDataIterator* const data = AsData(it.get());
        EXPECT_EQ(data->GetType(), 60);
        EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(data)->GetLength(), 1000);
        EXPECT_EQ(static_cast<Lumaret::Access::Read::WString*>(data)->GetLength(), 1000);
        EXPECT_EQ(std::vector<bool>({it->Next(), it->Next(), it->Next()}),
                  std::vector<bool>({true, true, false}));
        EXPECT_EQ(ValueOf(data), 2);
        EXPECT_EQ(std::vector<bool>({it->Previous(), it->Previous(), it->Previous()}),
                  std::vector<bool>({true, true, false}));
        EXPECT_EQ(ValueOf(data), 0);
        // The holder of the iterator shrinks the list under it.
        it->Next();
        owner.list->Erase(2);
        owner.list->Erase(1);
        EXPECT_FALSE(it->Next());
        EXPECT_EQ(ValueOf(data), -1000 - (-1)) << "off the list: no element";
        EXPECT_EQ(data->GetType(), 60);
    }
}

TEST(ListIterators, AnIteratorCountsAsPartOfTheList) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Owner owner(2);
        const int32_t before = CountOf(&owner.object);
        Lumaret::ReadOnlyIteration* const it = kind.make(owner.list);
        EXPECT_EQ(CountOf(it), before) << "the creation reference is the caller's alone";
        it->AddRef();
        EXPECT_EQ(CountOf(owner.list), before + 1);
        EXPECT_TRUE(it->Release());
        EXPECT_EQ(CountOf(&owner.object), before);
        EXPECT_FALSE(it->Release());
        EXPECT_EQ(CountOf(&owner.object), before);
    }
}

// What another thread gets from TryLock on the owner: read, write.
std::pair<bool, bool> OtherThreadLocks(Owner& owner) {
    std::pair<bool, bool> got;
    std::thread([&] {
        const Lumaret::LockToken read = ReadSide(owner.object).TryLock();
        got.first = read != 0;
        if (read != 0) ReadSide(owner.object).Unlock(read);
        const Lumaret::LockToken write = WriteSide(owner.object).TryLock();
        got.second = write != 0;
        if (write != 0) WriteSide(owner.object).Unlock(write);
    }).join();
    return got;
}

TEST(ListIterators, LocksHeldForTheIteratorsLife) {
    struct Case {
        const Kind& kind;
        bool otherReads;
    };
    for (const Case& c : {Case{kKinds[0], false}, Case{kKinds[1], true}, Case{kKinds[2], false}}) {
        SCOPED_TRACE(c.kind.name);
        Owner owner(2);
        Lumaret::ReadOnlyIteration* const it = c.kind.make(owner.list);
        EXPECT_EQ(OtherThreadLocks(owner), std::make_pair(c.otherReads, false));
        it->Release();
        EXPECT_EQ(OtherThreadLocks(owner), std::make_pair(true, true));
    }
}

int commits = 0;
TEST(ListIterators, ReadWriteIteratorIsOneTransaction) {
    Owner owner(2);
    owner.object.AddChangeCheck([](void*) { return true; }, nullptr);
    owner.object.AddCommitObserver([](void*) { ++commits; }, nullptr);
    commits = 0; // the registration's own write committed
    Lumaret::DataIterator* const it = owner.list->CreateReadWriteIterator();
    EXPECT_EQ(it->SetInteger(5), 0);
    it->Next();
    EXPECT_EQ(it->SetInteger(6), 0);
    EXPECT_EQ(commits, 0);
    it->Release();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(owner.records[0].value, 5);
    EXPECT_EQ(owner.records[1].value, 6);
}

TEST(ListIterators, ValuesGoThroughTheElementsDefault) {
    Owner owner(0);
    owner.list->Append(owner.Make(1, kPlainRows));
    owner.list->Append(owner.Make(2, kAliasRows));
    owner.list->Append(owner.Make(3, kGuidRows));
    Held<Lumaret::DataIterator> it(owner.list->CreateReadWriteIterator());
    EXPECT_EQ(it->SetInteger(7), 0);
    EXPECT_EQ(ValueOf(it.get()), 7);
    EXPECT_EQ(it->AddInteger(3), 0);
    EXPECT_EQ(owner.records[0].value, 10);

    it->Next(); // "Default" names "other"
    EXPECT_EQ(it->SetInteger(7), 0);
    EXPECT_EQ(owner.records[1].other, 7);
    EXPECT_EQ(owner.made[1]->GetType("Default"), ValueType::kAlias);
    EXPECT_STREQ(owner.records[1].alias, "other");

    it->Next(); // a GUID refuses an integer
    EXPECT_EQ(it->SetInteger(7), 130);
    Guid guid{};
    int32_t index = 0;
    EXPECT_EQ(it->GetIdentifier(&guid), 130);
    EXPECT_EQ(it->GetOpaque(&index), 130);
    Lumaret::ReadOnlyList* roList = nullptr;
    Lumaret::List* list = nullptr;
    Lumaret::DynamicList* dynamic = nullptr;
    Lumaret::ReadOnlyEnumeration* roEnumeration = nullptr;
    Lumaret::Enumeration* enumeration = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::ReadOnlyHighLevelTypes*>(it.get())->GetList(&roList), 130);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::HighLevelTypes*>(it.get())->GetList(&list), 130);
    EXPECT_EQ(it->GetDynamicList(&dynamic), 130);
    EXPECT_EQ(
        static_cast<Lumaret::Access::Read::ReadOnlyHighLevelTypes*>(it.get())->GetEnumeration(&roEnumeration),
        130);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::HighLevelTypes*>(it.get())->GetEnumeration(&enumeration),
              130);

    Structure* element = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::HighLevelTypes*>(it.get())->GetStructure(&element), 0);
    EXPECT_EQ(element, owner.made[2]);
    EXPECT_EQ(CountOf(element), 2);
    static_cast<Lumaret::ReferenceCount*>(element)->Release();
    EXPECT_EQ(CountOf(owner.made[2]), 1);
}

TEST(ListIterators, ReadOnlyIteratorYieldsItsElement) {
    Owner owner(2);
    Held<Lumaret::ReadOnlyDataIterator> it(owner.list->CreateIterator());
    it->Next();
    EXPECT_EQ(ValueOf(it.get()), 1);
    char text[8] = "x";
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(it.get())->Get(text, 8), 0);
    EXPECT_STREQ(text, "1");
    Lumaret::ReadOnlyStructure* element = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::ReadOnlyHighLevelTypes*>(it.get())->GetStructure(&element),
              0);
    EXPECT_EQ(element, static_cast<Lumaret::ReadOnlyStructure*>(owner.made[1]));
    static_cast<Lumaret::ReferenceCount*>(element)->Release();
}

// A text key whose length answers 0.
class EmptyText : public writable_testing::SlotStructure {
public:
    int32_t GetType(const char*) override { return ValueType::kString; }
    int32_t GetLength(const char*) override { return 0; }
};

TEST(KeyCopies, CopyKeyValueByTheSourcesType) {
    Owner owner(0);
    Structure* const from = owner.Make(1, kTextRows);
    Structure* const into = owner.Make(2, kTextRows);
    const std::string long_(200, 'q');
    std::snprintf(owner.records[0].text, sizeof owner.records[0].text, "%s", long_.c_str());
    owner.records[0].alias = "text";
    EXPECT_EQ(CopyKeyValue(*into, *from, "text"), 0);
    EXPECT_EQ(std::string(owner.records[1].text), long_);
    EXPECT_EQ(CopyKeyValue(*into, *from, "bold"), -1) << "a flag is not copied";
    EXPECT_EQ(CopyKeyValue(*into, *from, "Value"), -1) << "an alias is not copied";
    EXPECT_STREQ(owner.records[1].alias, "other");
    EXPECT_EQ(CopyKeyValue(*into, *from, "missing"), -1);
    EmptyText empty;
    EXPECT_EQ(CopyKeyValue(*into, empty, "text"), -1);
    EXPECT_EQ(empty.Took(), "") << "nothing read after the length";
}

TEST(KeyCopies, StructureValuesCopyOnlyTheDestinationsKeys) {
    Owner owner(0);
    Structure* const into = owner.Make(1, kPlainRows);
    Structure* const from = owner.Make(9, kTextRows);
    owner.records[0].other = 4;
    EXPECT_EQ(CopyStructureValues(into, from), 1);
    EXPECT_EQ(owner.records[0].value, 9);
    EXPECT_EQ(owner.records[0].other, 4);

    owner.list->Append(into);
    owner.records[1].value = 12;
    Held<Lumaret::DataIterator> it(owner.list->CreateReadWriteIterator());
    EXPECT_EQ(it->SetStructure(from), 0);
    EXPECT_EQ(owner.records[0].value, 12);
}

TEST(DynamicIterators, InsertingKeepsTheDesignatedElement) {
    Owner owner(3);
    Held<Lumaret::DynamicDataIterator> it(owner.list->CreateDynamicIterator());
    EXPECT_EQ(it->InsertBefore(), 0);
    EXPECT_EQ(owner.list->GetCount(), 4);
    EXPECT_EQ(ValueOf(it.get()), 0) << "still on the old first element";
    EXPECT_TRUE(it->Previous());
    EXPECT_EQ(ValueOf(it.get()), 100);
    while (it->Next()) {
    }
    EXPECT_EQ(it->InsertAfter(), 0);
    EXPECT_EQ(ValueOf(it.get()), 2);
    EXPECT_TRUE(it->Next());
    EXPECT_EQ(ValueOf(it.get()), 104);
    EXPECT_TRUE(owner.changed);

    owner.changed = false;
    owner.refuse = true;
    EXPECT_EQ(it->InsertBefore(), -1);
    EXPECT_EQ(it->InsertAfter(), -1);
    EXPECT_FALSE(owner.changed);
}

TEST(DynamicIterators, DeletingStepsOrReleases) {
    Owner owner(3);
    const int32_t before = CountOf(&owner.object);
    Lumaret::DynamicDataIterator* it = owner.list->CreateDynamicIterator();
    ASSERT_TRUE(it->Next());
    Lumaret::DynamicDataIterator* const same = it->DeleteAndNext();
    EXPECT_EQ(same, it);
    EXPECT_EQ(ValueOf(it), 2);
    EXPECT_TRUE(owner.changed);
    EXPECT_EQ(it->DeleteAndNext(), nullptr) << "the last element has no follower";
    EXPECT_EQ(owner.list->GetCount(), 1);
    EXPECT_EQ(CountOf(&owner.object), before);
    EXPECT_EQ(OtherThreadLocks(owner), std::make_pair(true, true)) << "the iterator ended";

    it = owner.list->CreateDynamicIterator();
    EXPECT_EQ(it->DeleteAndPrevious(), nullptr);
    EXPECT_EQ(owner.list->GetCount(), 0);

    owner.list->AppendElement();
    owner.changed = false;
    owner.refuse = true;
    it = owner.list->CreateDynamicIterator();
    EXPECT_EQ(it->DeleteAndRelease(), -1);
    EXPECT_FALSE(owner.changed);
    EXPECT_EQ(OtherThreadLocks(owner), std::make_pair(true, true)) << "released although refused";
    it = owner.list->CreateDynamicIterator();
    EXPECT_EQ(it->DeleteAndNext(), nullptr);
    EXPECT_EQ(owner.list->GetCount(), 1);
    owner.refuse = false;
    it = owner.list->CreateDynamicIterator();
    EXPECT_EQ(it->DeleteAndRelease(), 0);
    EXPECT_TRUE(owner.changed);
    EXPECT_EQ(owner.list->GetCount(), 0);
}

// A writer on another thread opens a transaction bracket and then writes while a read-only iterator
// on this thread steps and ends: both finish. (Stepping under the write lock would wait for the
// bracket while the writer waits for the iterator's data lock.)
TEST(ListThreads, ReadOnlySteppingDoesNotWaitForAWritersBracket) {
    framework_testing::Watchdog watchdog("a read-only iterator stepping beside a writer");
    Owner owner(3);
    Lumaret::ReadOnlyDataIterator* const it = owner.list->CreateIterator();
    std::atomic<bool> bracketOpen{false};
    std::thread writer([&] {
        const Lumaret::LockToken bracket = ExclusiveSide(owner.object).Lock();
        bracketOpen.store(true);
        EXPECT_EQ(owner.made[0]->SetInteger("Default", 50), 0);
        ExclusiveSide(owner.object).Unlock(bracket);
    });
    while (!bracketOpen.load()) std::this_thread::yield();
    EXPECT_TRUE(it->Next());
    EXPECT_TRUE(it->Previous());
    it->Release();
    writer.join();
    EXPECT_EQ(owner.records[0].value, 50);
}

// One thread walks the list in all three ways while another writes and reads the elements.
TEST(ListThreads, IteratingBesideWritersAndReaders) {
    framework_testing::Watchdog watchdog("iterating beside a writer");
    Owner owner(4);
    std::atomic<bool> done{false};
    // The other thread holds the four first elements itself: the owner's bookkeeping vector grows
    // while the dynamic iterator inserts, and is no part of the list.
    Structure* const first[4] = {owner.made[0], owner.made[1], owner.made[2], owner.made[3]};
    std::thread other([&] {
        int32_t round = 0;
        while (!done.load()) {
            int32_t value = 0;
            first[round % 4]->SetInteger("other", round);
            first[(round + 1) % 4]->GetInteger("Default", &value);
            ++round;
        }
    });
    for (int pass = 0; pass < 20; ++pass) {
        {
            Held<Lumaret::ReadOnlyDataIterator> ro(owner.list->CreateIterator());
            do {
                ValueOf(ro.get());
            } while (ro->Next());
        }
        {
            Held<Lumaret::DataIterator> rw(owner.list->CreateReadWriteIterator());
            do {
                rw->AddInteger(1);
            } while (rw->Next());
        }
        Held<Lumaret::DynamicDataIterator> dynamic(owner.list->CreateDynamicIterator());
        EXPECT_EQ(dynamic->InsertAfter(), 0);
        dynamic->Next();
        Lumaret::DynamicDataIterator* const kept = dynamic->DeleteAndPrevious();
        EXPECT_EQ(kept, dynamic.get());
    }
    done.store(true);
    other.join();
    EXPECT_EQ(owner.list->GetCount(), 4);
    EXPECT_EQ(owner.records[0].value, 20);
}

} // namespace
} // namespace lists_test
