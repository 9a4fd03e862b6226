// Structure key iterators: every key-less slot answers as the structure's keyed slot of the same
// number for the current key (codes included), the cursor stops at the ends, an iterator keeps its
// structure referenced and locked for its whole life, and a null structure gives the default answers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/KeyIterators.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/framework/tests/WritableTesting.h"

namespace {

using namespace structure_testing;
using Lumaret::ReadOnlyKeyDataIterator;
using Lumaret::Implementation::StructureKeyIterator;
using Lumaret::Implementation::StructureKeyReadOnlyIterator;
using writable_testing::SlotStructure;
namespace ValueType = Lumaret::ValueType;
using Lumaret::Guid;
using Lumaret::Implementation::ChangeRule;

// Gives the zero value of a type that arrives as a macro argument: false, 0, an empty Guid or a
// null pointer. It has to be a template, because a type spelled with a star, such as const char*,
// cannot be followed directly by braces in an expression.
template <class T> T ZeroOf() {
    return T{};
}

// The tests depend on this order and on what the fixture's structure holds: "real" and "text" are
// its values, "bold" is its flag, and "ghost" is in neither. A new or moved key also changes the
// visited list, the row count and the number of steps back below.
const char* const kWalkedKeys[] = {"real", "text", "ghost", "bold"};

class KeyIterators : public ::testing::Test {
protected:
    void SetUp() override {
        record_.Put(0, -1.5);
        // Three bytes take the terminator along. The text is a number, so the numeric reads of
        // this key have something to convert.
        std::memcpy(record_.bytes + 8, "12", 3);
        structure_ = MakeStructure(
            record_, {{"real", ValueType::kReal, 0, 0}, {"text", ValueType::kString, 16, 8}}, kFlags);
    }
    static constexpr const char* kFlags[] = {"bold", nullptr};
    // Declared before the structure made from it, so it is destroyed after it: members are
    // destroyed in reverse order.
    SampleRecord record_;
    Held<ReadOnlyStructure> structure_;
};

// A range whose begin equals its end gives a null pointer from both Create functions, with a real
// structure passed in.
TEST_F(KeyIterators, EmptyRangeGivesNoIterator) {
    EXPECT_EQ(StructureKeyReadOnlyIterator::Create(kWalkedKeys, kWalkedKeys, structure_.get()), nullptr);
    SlotStructure* slots = new SlotStructure;
    EXPECT_EQ(StructureKeyIterator::Create(kWalkedKeys, kWalkedKeys, slots), nullptr);
    // Still only the test's own reference: the refused Create kept none. A leaked one would show
    // here as 2.
    EXPECT_EQ(slots->GetReferenceCount(), 1);
    static_cast<Lumaret::Implementation::ReferenceCount*>(slots)->Release();
}

// Every read row of the slot table, on every key (one the structure does not hold among them): the
// iterator's answer is the structure's keyed answer for the key GetKey names.
TEST_F(KeyIterators, EachReadSlotAnswersAsTheStructuresSameSlot) {
    Held<ReadOnlyKeyDataIterator> iterator(StructureKeyReadOnlyIterator::Create(
        std::begin(kWalkedKeys), std::end(kWalkedKeys), structure_.get()));
    ASSERT_NE(iterator.get(), nullptr);
    std::vector<std::string> visited;
    int rows = 0;
    // The body runs before the first Next because a new iterator already stands on its first key;
    // a plain while loop would skip "real".
    do {
        const char* key = iterator->GetKey();
        visited.emplace_back(key);
        EXPECT_EQ(iterator->GetType(), structure_->GetType(key)) << key;
// Expands to one comparison for each row of the slot table. The argument column is the
// out-pointer's type, so removing the pointer gives the type of the value. Both values start
// zeroed: when a read fails and writes nothing, as for "ghost", they still compare equal. For an
// alias the comparison is between pointers, so both sides must hand out the same string, not
// merely equal text.
#define COMPARE_READ(interface, slot, operation, argument, kind, rule)                                       \
    {                                                                                                        \
        std::remove_pointer_t<argument> viaIterator{}, viaStructure{};                                       \
        const int32_t a =                                                                                    \
            static_cast<Lumaret::Access::Read::interface&>(*iterator.get()).operation(&viaIterator);         \
        const int32_t b = static_cast<Lumaret::KeyAccess::Read::interface&>(*structure_.get())               \
                              .operation(key, &viaStructure);                                                \
        EXPECT_EQ(a, b) << #operation << " " << key;                                                         \
        EXPECT_TRUE(viaIterator == viaStructure) << #operation << " " << key;                                \
        ++rows;                                                                                              \
    }
        LUMARET_BASIC_READ_SLOTS(COMPARE_READ)
#undef COMPARE_READ
        EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(*iterator.get()).GetLength(),
                  static_cast<Lumaret::KeyAccess::Read::String&>(*structure_.get()).GetLength(key));
        // Both buffers start zeroed, so a Get that fails without writing leaves two empty strings
        // to compare instead of indeterminate bytes.
        char viaIterator[16] = {}, viaStructure[16] = {};
        EXPECT_EQ(
            static_cast<Lumaret::Access::Read::String&>(*iterator.get()).Get(viaIterator, 16),
            static_cast<Lumaret::KeyAccess::Read::String&>(*structure_.get()).Get(key, viaStructure, 16));
        EXPECT_STREQ(viaIterator, viaStructure) << key;
    } while (iterator->Next());
    EXPECT_EQ(visited, (std::vector<std::string>{"real", "text", "ghost", "bold"}));
    // Four keys times six table rows makes 24; a row added to the table or a key added to the walk
    // must be counted here.
    EXPECT_EQ(rows, 4 * 6);
    // The loop only shows that both sides agree, which two equally wrong answers would also
    // satisfy; this fixes the actual code for a key that is not held.
    bool ghost = false;
    EXPECT_EQ(structure_->GetBoolean("ghost", &ghost), -1)
        << "a converting structure answers an unheld key -1";
    EXPECT_STREQ(iterator->GetKey(), "bold") << "a failed Next leaves the cursor on the last key";
    // From "bold" three steps succeed, to "ghost", "text" and "real"; the fourth Previous fails,
    // ends the loop and leaves the cursor on "real".
    int walkedBack = 0;
    while (iterator->Previous()) ++walkedBack;
    EXPECT_EQ(walkedBack, 3);
    EXPECT_STREQ(iterator->GetKey(), "real");
}

// With a range of one key the cursor is at both ends at once, so both moves fail and the key stays
// readable.
TEST_F(KeyIterators, OneKeyIteratorStaysOnItsKey) {
    Held<ReadOnlyKeyDataIterator> iterator(
        StructureKeyReadOnlyIterator::Create(kWalkedKeys, kWalkedKeys + 1, structure_.get()));
    EXPECT_FALSE(iterator->Next());
    EXPECT_FALSE(iterator->Previous());
    int32_t value = 0;
    EXPECT_EQ(iterator->GetInteger(&value), 0);
    // The stored -1.5 reads as -2, so the conversion does not cut off the fraction, which would
    // give -1.
    EXPECT_EQ(value, -2);
}

TEST_F(KeyIterators, IteratorHoldsOneReferenceOnItsStructure) {
    // The count is compared with this baseline, not a fixed number, so the test does not depend on
    // how many references the fixture holds.
    const int32_t before = structure_->GetReferenceCount();
    ReadOnlyKeyDataIterator* iterator = StructureKeyReadOnlyIterator::Create(
        std::begin(kWalkedKeys), std::end(kWalkedKeys), structure_.get());
    EXPECT_EQ(structure_->GetReferenceCount(), before + 1);
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
    EXPECT_EQ(structure_->GetReferenceCount(), before);
}

// Tells whether a thread other than the caller could take the write lock now. The attempt runs on
// its own thread because the caller may be the one holding the lock through an iterator. Token 0
// means refused; any other token is given back at once, or the probe itself would keep the lock.
bool FreeForAnotherThread(Lumaret::ThreadSafetyWrite& lock) {
    bool free = false;
    std::thread other([&] {
        const Lumaret::LockToken token = lock.TryLock();
        free = token != 0;
        if (free) lock.Unlock(token);
    });
    // The join also makes the plain bool readable here: the other thread has finished writing it.
    other.join();
    return free;
}

// The read-only iterator holds the structure's read lock until its last Release: a writer on another
// thread waits for it.
TEST_F(KeyIterators, ReadOnlyIteratorHoldsTheReadLockForItsLife) {
    // Declared first, so it is destroyed last and covers the whole test, both joins included.
    framework_testing::Watchdog watchdog("a writer waiting for a key iterator");
    auto& writer = static_cast<Lumaret::ThreadSafetyWrite&>(*structure_.get());
    ReadOnlyKeyDataIterator* iterator = StructureKeyReadOnlyIterator::Create(
        std::begin(kWalkedKeys), std::end(kWalkedKeys), structure_.get());
    EXPECT_FALSE(FreeForAnotherThread(writer));
    // Atomic because this thread reads it while the writer thread may still be running.
    std::atomic<bool> wrote{false};
    std::thread waiting([&] {
        const Lumaret::LockToken token = writer.Lock();
        wrote = true;
        writer.Unlock(token);
    });
    iterator->Next();
    // This holds whether the writer is already blocked or has not yet started, so the test needs
    // no sleep.
    EXPECT_FALSE(wrote.load()) << "the writer cannot have the lock while the iterator lives";
    // Must come before the join: the writer ends only after getting the lock that this release
    // gives up, so joining first would hang.
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
    waiting.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_TRUE(FreeForAnotherThread(writer));
}

// Unlike an empty range, a null structure still yields an iterator. It has no current key and does
// not move, although four keys were passed; typed reads and Get answer -1, while the lengths
// answer 0.
TEST(KeyIteratorsOverNothing, NullStructureGivesTheDefaultAnswers) {
    ReadOnlyKeyDataIterator* iterator =
        StructureKeyReadOnlyIterator::Create(std::begin(kWalkedKeys), std::end(kWalkedKeys), nullptr);
    ASSERT_NE(iterator, nullptr);
    EXPECT_FALSE(iterator->Next());
    EXPECT_FALSE(iterator->Previous());
    EXPECT_EQ(iterator->GetKey(), nullptr);
    EXPECT_EQ(iterator->GetType(), -1);
    bool value = false;
    EXPECT_EQ(iterator->GetBoolean(&value), -1);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(iterator)->GetLength(), 0);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::WString*>(iterator)->GetLength(), 0);
    char text[4];
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(iterator)->Get(text, 4), -1);
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(iterator)->Release());
}

// The read-write iterator: writes and writable reads reach the structure's slots of the same number
// with the current key, and the structure's exclusive lock is held for the iterator's life.
TEST(ReadWriteKeyIterator, WritesReachTheSameSlotsUnderTheExclusiveLock) {
    auto* structure = new SlotStructure;
    Lumaret::KeyDataIterator* iterator =
        StructureKeyIterator::Create(std::begin(kWalkedKeys), std::end(kWalkedKeys), structure);
    ASSERT_NE(iterator, nullptr);
    // One reference is the test's and one is the iterator's.
    EXPECT_EQ(structure->GetReferenceCount(), 2);
    EXPECT_FALSE(FreeForAnotherThread(static_cast<Lumaret::ThreadSafetyWrite&>(*structure)));
    auto& exclusive = static_cast<Lumaret::ThreadSafetyExclusive&>(*structure);
    // Starts true so that only a refused TryLock can make the check below pass. The probe is
    // written out here because FreeForAnotherThread takes the write interface, not the exclusive
    // one.
    bool exclusiveFree = true;
    std::thread other([&] {
        const Lumaret::LockToken token = exclusive.TryLock();
        exclusiveFree = token != 0;
        if (exclusiveFree) exclusive.Unlock(token);
    });
    other.join();
    EXPECT_FALSE(exclusiveFree);

    // Moves off the first key, so a write that went to the start of the range instead of the
    // cursor would report "real", not "text".
    ASSERT_TRUE(iterator->Next());
    int slot = 0;
// The structure answers with a code built from the slot number, so a call that lands in a
// neighbouring slot fails: the row numbered 2 must answer 1202. Took then names the key that
// arrived with the call.
#define CHECK_WRITE(interface, number, operation, argument, kind, rule)                                      \
    EXPECT_EQ(static_cast<Lumaret::Access::Write::interface*>(iterator)->operation(ZeroOf<argument>()),      \
              1200 + number);                                                                                \
    EXPECT_EQ(structure->Took(), "text") << #operation;                                                      \
    ++slot;
    LUMARET_BASIC_WRITE_SLOTS(CHECK_WRITE)
#undef CHECK_WRITE
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(static_cast<Lumaret::Access::Write::String*>(iterator)->Set("abc"), 1504)
        << "length with terminator";
    // Two characters and the terminator give 3, hence 1603, just as "abc" gives 4 and 1504 above.
    EXPECT_EQ(static_cast<Lumaret::Access::Write::WString*>(iterator)->Set(u"ab"), 1603);
    EXPECT_EQ(static_cast<Lumaret::Access::Write::Delta*>(iterator)->AddReal(1.0), 1801);
    EXPECT_EQ(static_cast<Lumaret::Access::Write::Multiply*>(iterator)->MultiplyInteger(2), 1810);
    Lumaret::Structure* child = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::HighLevelTypes*>(iterator)->GetStructure(&child), 1410);
    Lumaret::DynamicList* list = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::DynamicHighLevelTypes*>(iterator)->GetDynamicList(&list),
              1420);
    EXPECT_EQ(static_cast<Lumaret::Access::Write::HighLevelTypes*>(iterator)->SetEnumeration(nullptr), 1702);
    EXPECT_EQ(structure->Took(), "text");

    // This one release must give back both the reference and the exclusive lock, which the next
    // two checks look at separately.
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
    EXPECT_EQ(structure->GetReferenceCount(), 1);
    EXPECT_TRUE(FreeForAnotherThread(static_cast<Lumaret::ThreadSafetyWrite&>(*structure)));
    static_cast<Lumaret::Implementation::ReferenceCount*>(structure)->Release();
}

} // namespace
