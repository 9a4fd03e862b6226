// Tests of the settings tree root and the change list, and of properties and the root used from
// several threads at once.
#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

#include <thread>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// Filled gives a collection of three flags, and Keys turns its content into a list of numbers that
// a single comparison can check for order and count. Objects are counted by reference: whoever
// receives a property or collection releases it, and several tests check the counts that Release
// returns.
class PropertyCollectionTest : public GildaneTest {
protected:
    // The caller owns the returned reference and has to release it, even after adding the property
    // to a collection.
    IVProperty* Flag(const char* label, uint32_t key) {
        return CBooleanProperty::Create(label, nullptr, 0, key, 0, 0, services_, nullptr);
    }
    static uint32_t KeyOf(IVProperty* property) {
        uint32_t key = 0;
        property->GetKey(&key);
        return key;
    }
    // Keys in list order.
    static std::vector<uint32_t> Keys(IVPropertyCollection* collection) {
        // Count and entries are read in separate calls, so no other thread may change the
        // collection meanwhile; the thread test calls this only after its joins.
        uint32_t count = 0;
        collection->GetCount(&count);
        std::vector<uint32_t> keys;
        for (uint32_t i = 0; i < count; ++i) {
            IVProperty* property = nullptr;
            collection->GetAt(i, &property);
            keys.push_back(KeyOf(property));
            property->Release();
        }
        return keys;
    }
    // A collection holding properties of keys 10, 20, 20 ("Quality" first, then "Second", "Third").
    CPropertyCollection* Filled() {
        CPropertyCollection* collection = CPropertyCollection::Create(services_);
        EXPECT_NE(collection, nullptr);
        // Only the first element names its type; the other two braces are converted to the same
        // pair.
        for (auto [label, key] : {std::pair{"Quality", 10u}, {"Second", 20u}, {"Third", 20u}}) {
            IVProperty* property = Flag(label, key);
            EXPECT_EQ(collection->Add(property), kVOk);
            // The collection holds a reference of its own, so the property lives on after this
            // release.
            property->Release();
        }
        return collection;
    }
};

TEST_F(PropertyCollectionTest, IndexesAreCheckedAgainstTheCount) {
    CPropertyCollection* collection = Filled();
    IVProperty* property = nullptr;
    // With three entries 3 is the first index past the end. GetAt and RemoveAt report it with
    // different statuses, and the keys are compared afterwards to show that the refused removal
    // took nothing.
    EXPECT_EQ(collection->GetAt(3, &property), kVErrNotFound);
    EXPECT_EQ(collection->GetAt(0, nullptr), kVErrNotFound);
    EXPECT_EQ(collection->RemoveAt(3), kVErrOutOfRange);
    EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{10, 20, 20}));
    EXPECT_EQ(collection->GetCount(nullptr), kVErrNotFound);
    EXPECT_EQ(collection->Add(nullptr), kVErrNotFound);
    EXPECT_EQ(collection->InsertAt(0, nullptr), kVErrNotFound);
    EXPECT_EQ(collection->RemoveAt(1), kVOk);
    EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{10, 20}));
    collection->Release();
}

TEST_F(PropertyCollectionTest, KeySearchesFindTheFirstAndReportMisses) {
    CPropertyCollection* collection = Filled();
    // A pointer that is not null, so the null found after the miss shows that the search itself
    // cleared it.
    IVProperty* found = reinterpret_cast<IVProperty*>(uintptr_t{1});
    EXPECT_EQ(collection->FindByKey(99, &found), kVErrEncoderLibrary);
    EXPECT_EQ(found, nullptr);
    uint32_t position = 0;
    EXPECT_EQ(collection->FindByKeyAt(99, &found, &position), kVErrEncoderLibrary);
    // On a miss the position is the number of entries, here 3.
    EXPECT_EQ(position, 3u);
    ASSERT_EQ(collection->FindByKeyAt(20, &found, &position), kVOk);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(LabelOf(found), u"Second");
    found->Release();
    ASSERT_EQ(collection->FindByKey(20, &found), kVOk);
    EXPECT_EQ(LabelOf(found), u"Second");
    found->Release();
    // Removes only the first match: "Second" goes and "Third" is what the next search finds.
    EXPECT_EQ(collection->RemoveByKey(20), kVOk);
    ASSERT_EQ(collection->FindByKey(20, &found), kVOk);
    EXPECT_EQ(LabelOf(found), u"Third");
    found->Release();
    // Removing a key that is not there succeeds, whereas searching for it is an error.
    EXPECT_EQ(collection->RemoveByKey(99), kVOk);
    EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{10, 20}));
    collection->Release();
}

TEST_F(PropertyCollectionTest, LabelSearchIsExact) {
    CPropertyCollection* collection = Filled();
    IVProperty* found = reinterpret_cast<IVProperty*>(uintptr_t{1});
    // Neither a difference in case nor a mere beginning of the label matches.
    EXPECT_EQ(collection->FindByLabel(u"quality", &found), kVErrNotFound);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(collection->FindByLabel(u"Qualit", &found), kVErrNotFound);
    ASSERT_EQ(collection->FindByLabel(u"Quality", &found), kVOk);
    EXPECT_EQ(KeyOf(found), 10u);
    found->Release();
    EXPECT_EQ(collection->FindByLabel(nullptr, &found), kVErrNotFound);
    collection->Release();
}

TEST_F(PropertyCollectionTest, InsertsInFrontOrAppends) {
    CPropertyCollection* collection = Filled();
    IVProperty* front = Flag("Front", 1);
    IVProperty* end = Flag("End", 2);
    EXPECT_EQ(collection->InsertAt(0, front), kVOk);
    // An index past the end appends and succeeds, where RemoveAt would refuse it.
    EXPECT_EQ(collection->InsertAt(99, end), kVOk);
    EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{1, 10, 20, 20, 2}));
    front->Release();
    end->Release();
    EXPECT_EQ(collection->NoOperation(), kVOk);
    collection->Release();
}

TEST_F(PropertyCollectionTest, VersionIsAbsentUntilSet) {
    CountedUnknown owner;
    CPropertyCollection* collection = CPropertyCollection::Create(&owner);
    // One reference is the owner's own and the other is held by the collection; the count is back
    // to 1 once the collection is gone.
    EXPECT_EQ(owner.references, 2);
    uint32_t length = 9;
    // A null buffer asks for the length alone; the 9 set before shows that 0 is really written.
    EXPECT_EQ(collection->GetVersion(nullptr, &length), kVOk);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(collection->SetVersion(u"1.2"), kVOk);
    // Room for the three characters of "1.2" and a terminator; the reported length leaves the
    // terminator out.
    char16_t text[4] = {};
    collection->GetVersion(text, &length);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::u16string(text), u"1.2");
    EXPECT_EQ(collection->SetVersion(nullptr), kVErrNotFound);
    void* out = nullptr;
    EXPECT_EQ(collection->QueryInterface(kIID_IVProperty, &out), kVNoInterface);
    ASSERT_EQ(collection->QueryInterface(kIID_IVPropertyCollection, &out), kVOk);
    // Two references are open, one from Create and one from QueryInterface, so the first release
    // leaves 1 and the second ends the object.
    EXPECT_EQ(collection->Release(), 1u);
    EXPECT_EQ(collection->Release(), 0u);
    EXPECT_EQ(owner.references, 1);
}

// Positions 7, 2, 5 come out as 2, 5, 7; entries of one position keep their order of adding.
TEST_F(PropertyCollectionTest, ChangeListSortsStablyByPosition) {
    CPropertyChangeList* changes = CPropertyChangeList::Create();
    ASSERT_NE(changes, nullptr);
    std::vector<IVProperty*> made;
    for (auto [position, key] : {std::pair{7u, 70u}, {2u, 20u}, {5u, 50u}, {2u, 21u}}) {
        IVProperty* property = Flag("Changed", key);
        // The kind is derived from the key, 70 / 10 = 7 and 21 / 10 = 2, so the loop below can
        // tell whether it moved together with its property during sorting.
        EXPECT_EQ(changes->Add(position, property, nullptr, key / 10), kVOk);
        made.push_back(property);
    }
    EXPECT_EQ(changes->Sort(), kVOk);
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < changes->Count(); ++i) {
        IVProperty* tree = nullptr;
        IVProperty* copy = reinterpret_cast<IVProperty*>(uintptr_t{1});
        uint32_t kind = 0;
        ASSERT_EQ(changes->GetAt(i, &tree, &copy, &kind), kVOk);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(kind, KeyOf(tree) / 10);
        keys.push_back(KeyOf(tree));
        tree->Release();
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{20, 21, 50, 70}));
    EXPECT_EQ(changes->GetAt(4, nullptr, nullptr, nullptr), kVErrOutOfRange);
    changes->Destroy();
    // A count of 0 proves that Destroy gave back the list's references.
    for (IVProperty* property : made) EXPECT_EQ(property->Release(), 0u);
}

// Four threads set, clone and read one property while two more add and remove properties of the
// root: every read sees a whole value and every reference comes back.
TEST_F(PropertyCollectionTest, PropertiesAndTheRootServeSeveralThreads) {
    CPropertyCollection* collection = Filled();
    CIntegerProperty* shared =
        CIntegerProperty::Create("Bitrate", nullptr, 0, 30, kVUInt32, 0, 100, 100, 900, services_, nullptr);
    collection->Add(shared);
    std::vector<std::thread> threads;
    // Atomic because four threads may raise it at once.
    std::atomic<int> torn{0};
    for (uint32_t t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run.
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 300; ++i) {
                // The remainder is at most 799, so the values written stay within 100..899 and
                // inside the property's range.
                shared->SetValue(100 + (i * 4 + t) % 800);
                IVProperty* copy = nullptr;
                if (shared->Clone(&copy) == kVOk && copy != nullptr) copy->Release();
                // 0 lies outside the range, so a read that wrote nothing would be counted as torn.
                uint32_t value = 0;
                shared->GetValue(&value);
                if (value < 100 || value > 900) ++torn;
            }
        });
    }
    for (uint32_t t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 200; ++i) {
                // Keys 1000 and 1001 differ by thread, so each thread removes only its own entry,
                // wherever the other's inserts have moved it.
                IVProperty* extra = Flag("Extra", 1000 + t);
                collection->InsertAt(1, extra);
                extra->Release();
                IVProperty* found = nullptr;
                if (collection->FindByKey(30, &found) == kVOk) found->Release();
                collection->RemoveByKey(1000 + t);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(torn, 0);
    // Inserts at index 1 pushed the later entries back and forth, but with the extras gone the
    // original order must be back, with 30 last.
    EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{10, 20, 20, 30}));
    // Only the collection's reference may remain, so a search that had kept one would show up
    // here.
    EXPECT_EQ(shared->Release(), 1u);
    collection->Release();
}

} // namespace
} // namespace gildane
