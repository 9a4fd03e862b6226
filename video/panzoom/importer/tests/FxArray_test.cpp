// Tests of the growable arrays and texts: capacity steps, edges of insert and remove, failing
// allocations through the heap seam, and the growth of the formatting buffer.
#include "video/panzoom/importer/core/FxArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace panzoom;

// A heap that records every size asked for and fails from a chosen call on.
struct TestHeap {
    // Static because FxHeap holds plain functions with no object to pass. The number of entries
    // also serves as the call counter.
    static inline std::vector<size_t> sizes;
    static inline int failFrom = -1; // call number (from 0) from which reallocation fails; -1 never
    static void* Reallocate(void* block, size_t bytes) {
        // Taken before the size is recorded, so the first call is number 0. Failing calls are
        // recorded too.
        const int call = static_cast<int>(sizes.size());
        sizes.push_back(bytes);
        if (failFrom >= 0 && call >= failFrom) {
            return nullptr;
        }
        return std::realloc(block, bytes);
    }
    static void Release(void* block) { std::free(block); }
};
// SetFxHeap is given a pointer to this, so it has to outlive every test.
constexpr FxHeap kTestHeap = {TestHeap::Reallocate, TestHeap::Release};

// Puts the recording heap in place for one test. The arrays are locals of the test body and are
// gone before TearDown brings the former heap back, so each block is released by the heap that
// made it.
class FxArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestHeap::sizes.clear();
        TestHeap::failFrom = -1;
        previous_ = SetFxHeap(&kTestHeap);
    }
    void TearDown() override { SetFxHeap(previous_); }
    const FxHeap* previous_ = nullptr;
};

TEST_F(FxArrayTest, CapacityMovesInStepsOfTheGranularity) {
    CFxArray<uint32_t> array(10);
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(array.Append(i), static_cast<int32_t>(i));
    }
    EXPECT_EQ(array.Capacity(), 10u);
    ASSERT_EQ(array.Append(10), 10);
    EXPECT_EQ(array.Capacity(), 20u);
    // Ten elements of 4 bytes, then twenty: only the first and the eleventh Append allocate.
    EXPECT_EQ(TestHeap::sizes, (std::vector<size_t>{40, 80}));
    // One element remains of eleven, so the capacity falls back from 20 to a single step of 10.
    ASSERT_TRUE(array.RemoveAt(0, 10));
    EXPECT_EQ(array.Length(), 1u);
    EXPECT_EQ(array.Capacity(), 10u);
    EXPECT_EQ(array[0], 10u);
    // Shrink takes the number of elements to drop and returns the length left; at 0 the block is
    // released.
    EXPECT_EQ(array.Shrink(1), 0u);
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.Capacity(), 0u);
}

TEST_F(FxArrayTest, InsertRemoveAndWriteAtTheEdges) {
    CFxArray<int32_t> array(4);
    const int32_t values[] = {1, 2, 3};
    ASSERT_TRUE(array.InsertAt(0, values, 3));
    const int32_t nine = 9;
    ASSERT_TRUE(array.InsertAt(100, &nine, 1)); // past the end: appended
    ASSERT_TRUE(array.InsertOne(1, 7));
    EXPECT_EQ((std::vector<int32_t>(array.Data(), array.Data() + array.Length())),
              (std::vector<int32_t>{1, 7, 2, 3, 9}));
    EXPECT_FALSE(array.RemoveAt(5, 1)); // at the length: nothing
    EXPECT_EQ(array.Length(), 5u);
    // Only two elements follow index 3, so the length goes from 5 to 3.
    ASSERT_TRUE(array.RemoveAt(3, 100)); // the count is limited to the tail
    EXPECT_EQ(array.Length(), 3u);
    // Index 2 is overwritten and two elements are added, giving a length of 2 + 3 = 5.
    ASSERT_TRUE(array.WriteAt(2, values, 3)); // reaches past the end: grows
    EXPECT_EQ((std::vector<int32_t>(array.Data(), array.Data() + array.Length())),
              (std::vector<int32_t>{1, 7, 1, 2, 3}));
    EXPECT_EQ(array.SetLength(2), 2u);
    EXPECT_EQ(array.Reserve(0), array.Capacity());
    // 7 is not a multiple of the granularity 4, so Reserve takes its count exactly instead of
    // rounding up to a step.
    EXPECT_EQ(array.Reserve(3), 7u);
    // Returns the former granularity; 0 is raised to 1.
    EXPECT_EQ(array.SetGranularity(0), 4u);
    EXPECT_EQ(array.Granularity(), 1u);
    EXPECT_EQ(array.Clear(), 1);
    EXPECT_EQ(array.Length(), 0u);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST_F(FxArrayTest, AFailingAllocationChangesNothing) {
    CFxArray<uint32_t> array(2);
    ASSERT_EQ(array.Append(1), 0);
    ASSERT_EQ(array.Append(2), 1);
    // Makes the very next reallocation fail, and those after it.
    TestHeap::failFrom = static_cast<int>(TestHeap::sizes.size());
    // The array is full at 2 of 2, so this needs a larger block and reports the failure as -1.
    EXPECT_EQ(array.Append(3), -1);
    EXPECT_EQ(array.Length(), 2u);
    EXPECT_EQ(array.Capacity(), 2u);
    EXPECT_EQ(array[1], 2u);
    EXPECT_EQ(array.Grow(1), 0u);
    EXPECT_EQ(array.Reserve(5), 0u);
    // Writing at the length needs room for a third element, so it fails without touching the two
    // present.
    EXPECT_FALSE(array.WriteAt(2, &array[0], 1));
    EXPECT_EQ(array.Length(), 2u);
    // A shrink whose re-allocation fails keeps its larger block.
    TestHeap::failFrom = -1;
    // Eight more join the two that survived, which fills the capacity of 10 exactly.
    for (uint32_t i = 0; i < 8; ++i) {
        ASSERT_GE(array.Append(i), 0);
    }
    EXPECT_EQ(array.Capacity(), 10u);
    TestHeap::failFrom = static_cast<int>(TestHeap::sizes.size());
    // The length still drops to 2; only the capacity stays at 10, as the old block is kept.
    EXPECT_EQ(array.Shrink(8), 2u);
    EXPECT_EQ(array.Capacity(), 10u);
    EXPECT_EQ(array[1], 2u);
}

// Length counts the terminating zero, so "abc" has length 4 and an empty text 1, both before the
// first Assign and after Clear.
TEST_F(FxArrayTest, TheEmptyTextHasLengthOne) {
    CFxString text;
    EXPECT_EQ(text.Length(), 1u);
    EXPECT_STREQ(text.Text(), "");
    ASSERT_TRUE(text.Assign("abc"));
    EXPECT_EQ(text.Length(), 4u);
    EXPECT_STREQ(text.Text(), "abc");
    EXPECT_EQ(text.Clear(), 1);
    EXPECT_EQ(text.Length(), 1u);
    EXPECT_STREQ(text.Text(), "");
}

TEST_F(FxArrayTest, FormattingDoublesItsBufferFrom256Bytes) {
    CFxString text;
    // Drops whatever was recorded so far, so that only the requests of Format are compared.
    TestHeap::sizes.clear();
    const std::string long300(300, 'q');
    ASSERT_TRUE(text.Format("%s", long300.c_str()));
    EXPECT_EQ(text.Length(), 301u);
    EXPECT_EQ(std::string(text.Text()), long300);
    // 256 bytes were too few, 512 held it, then the storage was cut to the text.
    EXPECT_EQ(TestHeap::sizes, (std::vector<size_t>{256, 512, 301}));
    ASSERT_TRUE(text.Format("%d-%s", 42, "x"));
    EXPECT_STREQ(text.Text(), "42-x");
    EXPECT_EQ(text.Length(), 5u);
}

TEST_F(FxArrayTest, FormattingGivesUpPast65536BytesAndOnEmptyResults) {
    struct Row {
        size_t characters;
        bool fits;
    };
    // The limit includes the terminating zero: 65535 characters need 65536 bytes, which is 256
    // doubled eight times, and one character more is too many.
    for (const Row& row : {Row{65535, true}, Row{65536, false}, Row{100000, false}}) {
        CFxString text;
        ASSERT_TRUE(text.Assign("old"));
        const std::string body(row.characters, 'w');
        EXPECT_EQ(text.Format("%s", body.c_str()), row.fits) << row.characters;
        // A failed Format leaves the empty text, not the "old" it held before.
        EXPECT_EQ(text.Length(), row.fits ? row.characters + 1 : 1u);
        if (!row.fits) {
            EXPECT_STREQ(text.Text(), "");
        }
    }
    CFxString empty;
    ASSERT_TRUE(empty.Assign("old"));
    // An empty result also returns false and clears the text, so the return value alone does not
    // tell it from one that is too long.
    EXPECT_FALSE(empty.Format("%s", ""));
    EXPECT_EQ(empty.Length(), 1u);
    EXPECT_STREQ(empty.Text(), "");
}

} // namespace
