// Tests of the heaps: pointer and handle blocks, the usage account, the assertions on bad arguments,
// and the account staying whole when one of several heaps is disposed of.
#include "FrameTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test gets its own heap and a sink that gathers the text of every assertion raised, in
// order. The library is not born here, so these tests exercise the heap calls directly.
class HeapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        elvast::SetAssertionSink(
            [this](const char* expression, const char*, int) { raised_.emplace_back(expression); });
        heap_ = MEM_NewHeap();
        ASSERT_NE(heap_, nullptr);
    }
    void TearDown() override {
        // A test that disposes of heap_ itself must set it to null, or the heap would go twice.
        // The simulated failure is switched off here too, because a test that stops at an ASSERT
        // never reaches its own reset. The sink captures this fixture, so it must be gone before
        // the fixture is destroyed.
        if (heap_ != nullptr) MEM_DisposeHeap(heap_);
        elvast::SetHeapAllocationFailureForTesting(false);
        elvast::SetAssertionSink(nullptr);
    }

    MEM_Heap* heap_ = nullptr;
    std::vector<std::string> raised_;
};

TEST_F(HeapsTest, PointerBlocksCountTheirSizeAndHeader) {
    const uint64_t before = MEM_GetMemUsage();
    Ptr block = MEM_NewPtr(heap_, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // The account charges 8 bytes of header per block: 100 asked for is 108 counted. After the
    // resize only the new size counts, 200 + 8 = 208, so the old charge has to be taken out.
    EXPECT_EQ(MEM_GetMemUsage(), before + 108);
    std::memset(block, 0x5A, 100);
    block = MEM_ResizePtr(heap_, block, 200);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MEM_GetPtrSize(heap_, block), 200u);
    EXPECT_EQ(MEM_GetMemUsage(), before + 208);
    // Byte 99 is the last one of the old block, so finding it unchanged shows that the copy
    // reached the end.
    EXPECT_EQ(static_cast<uint8_t>(block[99]), 0x5A);
    MEM_DisposePtr(heap_, block);
    EXPECT_EQ(MEM_GetMemUsage(), before);
}

TEST_F(HeapsTest, HandlesResizeBehindTheSameMasterPointer) {
    Handle empty = MEM_NewHandle(heap_, 0);
    ASSERT_NE(empty, nullptr);
    // A handle of size 0 is a valid handle whose master pointer is null. It gets a block when it
    // is first grown, and loses it again when it is set back to 0.
    EXPECT_EQ(*empty, nullptr);
    EXPECT_EQ(MEM_GetHandleSize(heap_, empty), 0u);
    EXPECT_EQ(MEM_SetHandleSize(heap_, empty, 50), 0);
    EXPECT_EQ(MEM_GetHandleSize(heap_, empty), 50u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*empty) % 16, 0u);
    MEM_DisposeHandle(heap_, empty);

    Handle handle = MEM_NewHandle(heap_, 10);
    std::memcpy(*handle, "0123456789", 10);
    EXPECT_EQ(MEM_SetHandleSize(heap_, handle, 4), 0);
    EXPECT_EQ(std::string(*handle, 4), "0123");
    // Only the 4 bytes left by the shrink are sure to survive the growth; the other six digits
    // were given up.
    EXPECT_EQ(MEM_SetHandleSize(heap_, handle, 4000), 0);
    EXPECT_EQ(std::string(*handle, 4), "0123");
    EXPECT_EQ(MEM_SetHandleSize(heap_, handle, 0), 0);
    EXPECT_EQ(*handle, nullptr);
    MEM_DisposeHandle(heap_, handle);
}

TEST_F(HeapsTest, FailedResizeLeavesTheOldBlock) {
    Handle handle = MEM_NewHandle(heap_, 10);
    std::memcpy(*handle, "0123456789", 10);
    Ptr old = *handle;
    Ptr pointer = MEM_NewPtr(heap_, 8);
    std::memcpy(pointer, "pointer", 8);
    const uint64_t before = MEM_GetMemUsage();
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(MEM_SetHandleSize(heap_, handle, 20), 4);
    // A failed pointer resize answers null while the old block stays allocated, so a caller must
    // not overwrite its only pointer with the result.
    EXPECT_EQ(MEM_ResizePtr(heap_, pointer, 64), nullptr);
    EXPECT_EQ(MEM_NewHandle(heap_, 1), nullptr);
    EXPECT_EQ(MEM_NewPtr(heap_, 1), nullptr);
    elvast::SetHeapAllocationFailureForTesting(false);
    EXPECT_EQ(*handle, old);
    EXPECT_EQ(std::string(*handle, 10), "0123456789");
    EXPECT_STREQ(pointer, "pointer");
    // The failed requests must not have been charged to the account either.
    EXPECT_EQ(MEM_GetMemUsage(), before);
    MEM_DisposeHandle(heap_, handle);
    MEM_DisposePtr(heap_, pointer);
}

TEST_F(HeapsTest, BadArgumentsRaiseAssertionsAndTouchNothing) {
    Handle handle = MEM_NewHandle(heap_, 4);
    EXPECT_EQ(MEM_NewPtr(nullptr, 10), nullptr);
    EXPECT_EQ(MEM_NewHandle(nullptr, 10), nullptr);
    EXPECT_EQ(MEM_GetHandleSize(nullptr, handle), 0u);
    MEM_DisposePtr(heap_, nullptr);
    MEM_DisposeHandle(heap_, nullptr);
    EXPECT_EQ(MEM_SetHandleSize(heap_, nullptr, 5), 3);
    // Each of the six bad calls raises exactly one assertion, listed in call order. The fixture's
    // handle keeps its 4 bytes throughout.
    const std::vector<std::string> expected = {"heapH != NULL", "heapH != NULL", "heapH != NULL",
                                               "ptrP",          "handleH",       "handleH"};
    EXPECT_EQ(raised_, expected);
    EXPECT_EQ(MEM_GetHandleSize(heap_, handle), 4u);
    MEM_DisposeHandle(heap_, handle);
}

TEST_F(HeapsTest, ExtraAccountNeverGoesBelowZero) {
    const uint64_t before = MEM_GetMemUsage();
    uint64_t soft = 0;
    uint64_t hard = 0;
    MEM_GetMemUsageLimits(&soft, &hard);
    // Whatever the extra account holds now, taking out more than that stops at 0.
    EXPECT_EQ(MEM_AccountAllocation(-0x7FFFFFFF), 0);
    ASSERT_EQ(raised_.size(), 1u);
    EXPECT_EQ(raised_[0], "S_extra_bytes_allocatedLL >= 0");
    // With the extra account at 0, what remains is the usage of the heaps alone.
    const uint64_t floor = MEM_GetMemUsage();
    EXPECT_LE(floor, before);
    MEM_AccountAllocation(1000);
    EXPECT_EQ(MEM_GetMemUsage(), floor + 1000);
    MEM_AccountAllocation(-1000);
    // The difference is what the extra account held at the start. It fits 32 bits because taking
    // out 0x7FFFFFFF was more than enough to empty it.
    MEM_AccountAllocation(static_cast<int32_t>(before - floor));
    EXPECT_EQ(MEM_GetMemUsage(), before);
}

TEST_F(HeapsTest, OwnershipCheckNamesTheHeap) {
    MEM_Heap* other = MEM_NewHeap();
    Handle mine = MEM_NewHandle(heap_, 8);
    Handle theirs = MEM_NewHandle(other, 8);
    Handle empty = MEM_NewHandle(other, 0);
    EXPECT_EQ(MEM_CheckHandleFromHeap(heap_, mine), 0);
    EXPECT_EQ(MEM_CheckHandleFromHeap(heap_, theirs), 1);
    // Here 1 means a foreign handle. An empty handle and a null one both answer 0, so 0 alone does
    // not prove which heap a handle came from.
    EXPECT_EQ(MEM_CheckHandleFromHeap(heap_, empty), 0);
    EXPECT_EQ(MEM_CheckHandleFromHeap(heap_, nullptr), 0);
    MEM_DisposeHandle(heap_, mine);
    MEM_DisposeHandle(other, theirs);
    MEM_DisposeHandle(other, empty);
    MEM_DisposeHeap(other);
}

// Disposing of a heap takes out its own blocks only: with a second heap alive, its blocks stay in the
// usage, and disposals never make the account wrap.
TEST_F(HeapsTest, DisposingOneHeapKeepsTheOthersInTheAccount) {
    const uint64_t base = MEM_GetMemUsage();
    Ptr kept = MEM_NewPtr(heap_, 1000);
    const uint64_t withKept = MEM_GetMemUsage();
    EXPECT_EQ(withKept, base + 1008);
    std::vector<Ptr> outstanding;
    for (int round = 0; round < 3; ++round) {
        MEM_Heap* passing = MEM_NewHeap();
        // A new heap costs 4 bytes in the account by itself, and its block adds 500 + 8. Disposing
        // of the heap must take out all 512.
        EXPECT_EQ(MEM_GetMemUsage(), withKept + 4);
        outstanding.push_back(MEM_NewPtr(passing, 500)); // left outstanding on purpose
        ASSERT_NE(outstanding.back(), nullptr);
        EXPECT_EQ(MEM_GetMemUsage(), withKept + 4 + 508);
        MEM_DisposeHeap(passing);
        EXPECT_EQ(MEM_GetMemUsage(), withKept) << round;
    }
    MEM_DisposePtr(heap_, kept);
    EXPECT_EQ(MEM_GetMemUsage(), base);
    // A heap disposed of with a block outstanding leaves nothing allocated behind it.
    outstanding.push_back(MEM_NewPtr(heap_, 300));
    MEM_DisposeHeap(heap_);
    heap_ = nullptr;
    // The base was read while heap_ was alive, so the usage now ends 4 bytes lower.
    EXPECT_EQ(MEM_GetMemUsage(), base - 4);
    // The blocks themselves go back to the allocator through a heap made for it (whose own account
    // stops at 0).
    MEM_Heap* cleaner = MEM_NewHeap();
    // The four blocks come to 3 * 508 + 308 = 1832 bytes, none of them ever charged to this heap.
    for (Ptr block : outstanding) MEM_DisposePtr(cleaner, block);
    MEM_DisposeHeap(cleaner);
    EXPECT_EQ(MEM_GetMemUsage(), base - 4);
}

} // namespace
